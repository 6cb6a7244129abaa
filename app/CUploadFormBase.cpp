#include "app/CUploadFormBase.h"

#include "app/CFrameController.h"
#include "platform/MessageBox.h"
#include "platform/TestScript.h"

namespace app {

int CUploadFormBase::messageBox(const std::string& text, const std::string& caption, unsigned style,
                                const std::string& detail)
{
    return platform::messageBox(text, caption, style, detail);
}

void CUploadFormBase::busyChanged()
{
    m_frame.updateCommands();
}

void CUploadFormBase::pumpMessages()
{
    m_frame.pumpMessages();
}

void CUploadFormBase::requestClose()
{
    m_frame.requestClose();
}

void CUploadFormBase::runFinished()
{
    m_frame.onRunFinished();
}

bool CUploadFormBase::eventLogActive() const
{
    return platform::testLogActive();
}

void CUploadFormBase::logEvent(std::string_view line)
{
    platform::testLog(line);
}

bool CUploadFormBase::frameClosing() const
{
    return m_frame.m_closing;
}

}  // namespace app

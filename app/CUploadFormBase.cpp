#include "app/CUploadFormBase.h"

#include <utility>

#include "app/CFrameController.h"
#include "platform/TestScript.h"

namespace app {

CUploadFormBase::CUploadFormBase(CFrameController& frame, platform::BoxReporter boxes)
    : m_frame(frame), m_boxes(std::move(boxes))
{
}

platform::Answer CUploadFormBase::messageBox(const std::string& text, const std::string& caption,
                                             platform::BoxStyle style, const std::string& detail)
{
    return m_boxes(text, caption, style, detail);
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

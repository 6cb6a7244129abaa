#include "app/CTarnelDoc.h"

#include <new>
#include <utility>

#include "firmware/CFirmwareFile.h"
#include "firmware/CLineList.h"
#include "firmware/CRecordDispatcher.h"
#include "firmware/CTextError.h"
#include "protocol/CChipCommand.h"

namespace app {

using firmware::CFileOpenError;
using firmware::CFirmwareFile;
using firmware::CLineList;
using firmware::CRecordDispatcher;
using firmware::CTextError;
using firmware::DataBlock;
using protocol::CChipCommand;

namespace {
constexpr const char* kErrorCaption = "Tarnel Error";
constexpr int kLookupFirst = 0;
constexpr int kLookupLast = 16;
}  // namespace

CTarnelDoc::CTarnelDoc(platform::BoxReporter boxes) : m_boxes(std::move(boxes)) {}

CTarnelDoc::~CTarnelDoc()
{
    clear();
}

bool CTarnelDoc::OnNewDocument()
{
    return true;
}

bool CTarnelDoc::OnOpenDocument(const std::string& path)
{
    return OnOpenDocument(path, nullptr);
}

bool CTarnelDoc::OnOpenDocument(const std::string& path, std::unique_ptr<CLineList> text)
{
    clear();
    try {
        CFirmwareFile file(path);
        try {
            m_fileLength = text ? file.readText(std::move(text)) : file.readLines();
        } catch (const CFileOpenError&) {
            m_fileLength = 0;
            throw;
        }
        m_image = std::make_unique<CRecordDispatcher>(file.releaseLines());
    } catch (const CTextError& e) {
        m_boxes(e.what(), kErrorCaption, platform::kErrorBox, {});
    } catch (const std::bad_alloc&) {
        // A file too big for the memory left: not usable, and not a crash.
        m_image.reset();
        m_boxes(CFileOpenError::kText, kErrorCaption, platform::kErrorBox, {});
    }
    for (int id = kLookupFirst; id <= kLookupLast; ++id) {
        std::unique_ptr<DataBlock> block;
        if (CChipCommand::copyCommand(id, block)) {
            m_commands[id] = std::move(block);
        }
    }
    return true;
}

void CTarnelDoc::OnCloseDocument()
{
    clear();
}

void CTarnelDoc::clear()
{
    m_image.reset();
    m_commands.clear();
}

DataBlock* CTarnelDoc::getCommand(int id)
{
    return m_commands[id].get();
}

void CTarnelDoc::setPort(const std::string& port)
{
    m_port = port;
}

void CTarnelDoc::setBusy(bool busy)
{
    m_busy = busy;
}

// A port is named "COM" and a number, or by its device path on Linux
// ("/dev/ttyUSB0", a pseudo-terminal of the simulator).
bool CTarnelDoc::canUpload() const
{
    if (GetPathName().empty()) {
        return false;
    }
    // "COM" followed by at least one character, whatever it is (the port
    // list offers COM1 to COM10); a device path does not pass.
    return m_port.size() > 3 && m_port.compare(0, 3, "COM") == 0 && !m_busy;
}

}  // namespace app

#pragma once

#include <map>
#include <memory>
#include <string>

#include "firmware/DataBlock.h"
#include "platform/CDocumentBase.h"
#include "platform/MessageBox.h"
#include "protocol/ICommandSource.h"

namespace firmware {
class CLineList;
class CRecordDispatcher;
}  // namespace firmware

namespace app {

// The tool's single document: the memory image of the last file read, the
// document's own copies of the boot-loader commands, the chosen port text
// and the busy flag of a running upload. A file it cannot read is reported
// in a box shown by `boxes`, which its owner hands over.
class CTarnelDoc : public platform::CDocumentBase, public protocol::ICommandSource {
public:
    explicit CTarnelDoc(platform::BoxReporter boxes);
    ~CTarnelDoc() override;

    CTarnelDoc(const CTarnelDoc&) = delete;
    CTarnelDoc& operator=(const CTarnelDoc&) = delete;

    bool OnNewDocument();
    // Reads the file and fills the command set; true in every case, also
    // after a reading error (which is shown in a box).
    bool OnOpenDocument(const std::string& path);
    // The same, from the file's bytes as read before (a line list holding
    // only its text), which it takes over: the file is not read again.
    bool OnOpenDocument(const std::string& path, std::unique_ptr<firmware::CLineList> text);
    void OnCloseDocument();

    void clear();
    firmware::DataBlock* getCommand(int id) override;
    void setPort(const std::string& port);
    void setBusy(bool busy);
    bool canUpload() const;

    std::unique_ptr<firmware::CRecordDispatcher> m_image;  // none before a successful read
    std::map<int, std::unique_ptr<firmware::DataBlock>> m_commands;
    std::string m_port;
    bool m_busy = false;
    int m_fileLength = 0;

private:
    platform::BoxReporter m_boxes;
};

}  // namespace app

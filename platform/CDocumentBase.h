#pragma once

#include <string>

namespace platform {

// What the application framework keeps of a document: its path name and
// its modified flag. The desktop tool attaches it to the window framework.
class CDocumentBase {
public:
    virtual ~CDocumentBase() = default;

    const std::string& GetPathName() const { return m_pathName; }
    void SetPathName(const std::string& path) { m_pathName = path; }
    bool IsModified() const { return m_modified; }
    void SetModifiedFlag(bool modified = true) { m_modified = modified; }

private:
    std::string m_pathName;
    bool m_modified = false;
};

}  // namespace platform

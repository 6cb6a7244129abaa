#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "firmware/CLineList.h"

namespace firmware {

class IDecodeObserver;

// Reads one firmware file into parsed lines: "mot" files hold plain
// S-record text, "moc" files the same text enciphered (CVigenere); the
// extension alone tells them apart, in any letter case.
class CFirmwareFile {
public:
    // Throws CTextError "Invalid file name" unless the extension is mot/moc.
    explicit CFirmwareFile(std::string path);

    // Reads the whole file and returns its length in bytes. Throws
    // CFileOpenError when it cannot be read and the cipher's CTextError for a
    // character outside the cipher alphabet (no lines are kept then).
    std::int32_t readLines(IDecodeObserver* observer = nullptr);

    // The two halves of readLines, for a caller that keeps the bytes: the
    // file's bytes (a line list holding only its text; CFileOpenError), and
    // the reading of bytes read before, which the reader takes over.
    static std::unique_ptr<CLineList> readFile(const std::string& path);
    std::int32_t readText(std::unique_ptr<CLineList> text, IDecodeObserver* observer = nullptr);

    // Hands the lines, with the text they point into, to the caller.
    std::unique_ptr<CLineList> releaseLines() { return std::move(m_lines); }

    bool isEnciphered() const { return m_enciphered; }
    const std::string& path() const { return m_path; }

private:
    void checkFileName();
    void cutPlain(IDecodeObserver* observer);
    void cutEnciphered(IDecodeObserver* observer, std::size_t size);

    bool m_enciphered = false;
    std::unique_ptr<CLineList> m_lines;
    std::string m_path;
};

}  // namespace firmware

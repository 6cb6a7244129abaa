#pragma once

#include <stdexcept>
#include <string>

namespace firmware {

// A text error of the file-decoding path. what() is the exact text the
// document shows ("Invalid file name", the two cipher texts, "Could not open
// file."); detail() says more for tools that can show it (errno text, path).
class CTextError : public std::runtime_error {
public:
    explicit CTextError(const char* text, std::string detail = {})
        : std::runtime_error(text), m_detail(std::move(detail))
    {
    }
    const std::string& detail() const { return m_detail; }

private:
    std::string m_detail;
};

// The file could not be opened or read: a directory, missing, no permission.
class CFileOpenError : public CTextError {
public:
    explicit CFileOpenError(std::string detail) : CTextError(kText, std::move(detail)) {}
    static constexpr const char* kText = "Could not open file.";
};

namespace text_errors {
inline constexpr const char* kInvalidFileName = "Invalid file name";
inline constexpr const char* kNoColumn = "vegenère:codeDecode: could not find column";
inline constexpr const char* kNoRow = "vigenére findRow(): row not found";
}  // namespace text_errors

}  // namespace firmware

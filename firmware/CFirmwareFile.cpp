#include "firmware/CFirmwareFile.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <new>

#include "firmware/CTextError.h"
#include "firmware/CVigenere.h"
#include "firmware/IDecodeObserver.h"
#include "firmware/ReadWholeFile.h"

namespace firmware {

namespace {

constexpr std::size_t kShortLine = kShortLineLength;

// Lines of the file that start at or after pos.
std::int32_t linesFrom(const CLineList& lines, std::size_t pos)
{
    const char* text = lines.m_text.get();
    const std::size_t size = lines.m_textSize;
    if (pos >= size) {
        return 0;
    }
    return static_cast<std::int32_t>(std::count(text + pos, text + size, '\n') +
                                     (text[size - 1] != '\n'));
}

// Room for a line per LF in the first `size` bytes of the text, and one more.
void reserveLines(CLineList& lines, std::size_t size)
{
    const char* text = lines.m_text.get();
    lines.m_lines.reserve(static_cast<std::size_t>(std::count(text, text + size, '\n')) + 1);
}

// Where the line at `pos` ends in the first `size` bytes of `text`: at its
// LF, or at `size` when none comes.
std::size_t lineEnd(const char* text, std::size_t pos, std::size_t size)
{
    const void* lf = std::memchr(text + pos, '\n', size - pos);
    return lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - text) : size;
}

}  // namespace

CFirmwareFile::CFirmwareFile(std::string path)
    : m_lines(std::make_unique<CLineList>()), m_path(std::move(path))
{
    checkFileName();
}

void CFirmwareFile::checkFileName()
{
    const auto dot = m_path.rfind('.');
    if (dot == std::string::npos) {
        throw CTextError(text_errors::kInvalidFileName);
    }
    std::string extension = m_path.substr(dot + 1);
    for (char& c : extension) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    if (extension == "moc") {
        m_enciphered = true;
    } else if (extension == "mot") {
        m_enciphered = false;
    } else {
        throw CTextError(text_errors::kInvalidFileName);
    }
}

std::int32_t CFirmwareFile::readLines(IDecodeObserver* observer)
{
    return readText(readFile(m_path), observer);
}

std::unique_ptr<CLineList> CFirmwareFile::readFile(const std::string& path)
{
    try {
        return readWholeFile(path);
    } catch (const std::bad_alloc&) {
        throw CFileOpenError("not enough memory to read it");
    }
}

std::int32_t CFirmwareFile::readText(std::unique_ptr<CLineList> lines, IDecodeObserver* observer)
{
    lines->m_lines.clear();
    const auto length = static_cast<std::int32_t>(lines->m_textSize);
    if (m_enciphered) {
        // The whole text at once: the key runs on from line to line.
        CVigenere().decode(lines->m_text.get(), length);
    }
    m_lines = std::move(lines);
    if (m_enciphered) {
        // Deciphering ends at a NUL, and so does the deciphered text: what
        // follows is still in its stored form.
        const char* text = m_lines->m_text.get();
        const void* nul = std::memchr(text, 0, m_lines->m_textSize);
        cutEnciphered(observer, nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - text)
                                    : m_lines->m_textSize);
    } else {
        cutPlain(observer);
    }
    return length;
}

// Lines end at LF; a CR right before the LF is not part of the line. Empty
// lines are skipped.
void CFirmwareFile::cutPlain(IDecodeObserver*)
{
    const char* text = m_lines->m_text.get();
    const std::size_t size = m_lines->m_textSize;
    reserveLines(*m_lines, size);
    std::int32_t number = 0;
    for (std::size_t pos = 0; pos < size;) {
        ++number;
        const std::size_t end = lineEnd(text, pos, size);
        const bool lf = end < size;
        std::size_t stop = end;
        if (lf && stop > pos && text[stop - 1] == '\r') {
            --stop;
        }
        if (stop > pos) {
            m_lines->m_lines.emplace_back(std::string_view(text + pos, stop - pos), number);
        }
        pos = end + 1;
    }
}

// Every line the reading reaches in the first size bytes of the text is
// kept, empty ones included. A line ends at the first CR: a CR not followed
// by LF, or a line shorter than six characters, ends the reading after that
// line. A text cut short of the file (at a NUL) ends inside its last line or
// right after it.
void CFirmwareFile::cutEnciphered(IDecodeObserver* observer, std::size_t size)
{
    const char* text = m_lines->m_text.get();
    reserveLines(*m_lines, size);
    std::int32_t number = 0;
    for (std::size_t pos = 0; pos < size;) {
        ++number;
        const std::size_t end = lineEnd(text, pos, size);
        const void* cr = std::memchr(text + pos, '\r', end - pos);
        const std::size_t stop =
            cr ? static_cast<std::size_t>(static_cast<const char*>(cr) - text) : end;
        m_lines->m_lines.emplace_back(std::string_view(text + pos, stop - pos), number);
        const bool loneCr = cr && stop + 1 != end;
        if (!loneCr && end == size && size < m_lines->m_textSize) {
            break;  // the line the NUL cuts, however short: the NUL ends the reading
        }
        if (!loneCr && stop - pos >= kShortLine) {
            pos = end + 1;
            continue;
        }
        const std::size_t rest = loneCr ? stop + 1 : end + 1;
        if (observer && rest < m_lines->m_textSize) {
            observer->onDiagnostic({CDiagnostic::ReadingStopped, number, linesFrom(*m_lines, rest),
                                    loneCr ? CDiagnostic::StopLoneCr : CDiagnostic::StopShortLine});
        }
        return;
    }
    if (observer && size < m_lines->m_textSize) {
        // The NUL at size: the rest of its line and the lines after it are
        // not read.
        const auto nulLine = static_cast<std::int32_t>(std::count(text, text + size, '\n') + 1);
        const void* lf = std::memchr(text + size, '\n', m_lines->m_textSize - size);
        const std::size_t rest =
            lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - text) + 1
               : m_lines->m_textSize;
        observer->onDiagnostic({CDiagnostic::ReadingStopped, nulLine, linesFrom(*m_lines, rest),
                                CDiagnostic::StopNul});
    }
}

}  // namespace firmware

#include "cli/upload/UploadTrace.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "platform/Utf8Path.h"

namespace cli {

CUploadTrace::CUploadTrace(const std::string& path)
    : m_out(platform::pathFromUtf8(path), std::ios::trunc),
      m_start(std::chrono::steady_clock::now())
{
    if (!m_out) {
        throw std::runtime_error("cannot write the trace file " + path + ": " +
                                 std::strerror(errno));
    }
}

void CUploadTrace::record(const std::string& port, bool sent, const std::uint8_t* data,
                          std::size_t count)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    auto us = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - m_start);
    std::string line = std::to_string(us.count()) + ' ' + port + (sent ? " >" : " <");
    for (std::size_t i = 0; i < count; ++i) {
        line += ' ';
        line += kDigits[data[i] >> 4];
        line += kDigits[data[i] & 0x0F];
    }
    std::lock_guard lock(m_mutex);
    m_out << line << '\n';
    m_out.flush();  // whole up to the last byte, however the run ends
}

void CUploadTrace::note(const std::string& port, const std::string& text)
{
    auto us = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - m_start);
    std::lock_guard lock(m_mutex);
    m_out << us.count() << ' ' << port << " # " << text << '\n';
    m_out.flush();
}

}  // namespace cli

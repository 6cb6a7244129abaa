#pragma once

#include <cstdint>
#include <string>

namespace platform::win32 {

// The system's text for a GetLastError code, in UTF-8 without the line
// break Windows ends it with ("Access is denied."); English where the system
// has it, else in the user's language; "error 1234" when there is none.
std::string systemErrorText(std::uint32_t code);

// The calling thread's GetLastError code.
std::uint32_t lastSystemError();

// UTF-8 to UTF-16 and back, for the W functions at the Win32 boundary.
// A Windows name may hold a surrogate without its other half: it crosses
// over in its three-byte form (WTF-8) and comes back as it was, so that a
// file so named can be opened (the JSON writers show it as U+FFFD, with
// those bytes). Other bytes that are not UTF-8 come out as U+FFFD.
std::wstring widen(const std::string& text);
std::string narrow(const std::wstring& text);

}  // namespace platform::win32

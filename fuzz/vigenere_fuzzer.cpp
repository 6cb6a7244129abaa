// The cipher's fast decoder (sixteen characters at a time, lookup tables)
// against the walk over the square it was made from: the same text, the
// same rejection, the same characters deciphered before a rejection. Then
// enciphering the deciphered text must give the input back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "firmware/CTextError.h"
#include "firmware/CVigenere.h"

using firmware::CTextError;
using firmware::CVigenere;

namespace {

// Decodes in place; false when the text was rejected.
template <typename Decode>
bool run(std::string& text, Decode decode)
{
    try {
        decode(text);
        return true;
    } catch (const CTextError&) {
        return false;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const CVigenere cipher;
    const std::string input(reinterpret_cast<const char*>(data), size);
    const auto length = static_cast<std::int32_t>(size);

    std::string fast = input;
    std::string walked = input;
    const bool fastOk = run(fast, [&](std::string& t) { cipher.decode(t.data(), length); });
    const bool walkOk = run(
        walked, [&](std::string& t) { cipher.applyKey(t.data(), length, &CVigenere::codeDecode); });
    if (fastOk != walkOk || fast != walked) {
        std::abort();
    }
    if (fastOk && input.find('\0') == std::string::npos && firmware::encipherText(fast) != input) {
        std::abort();
    }
    return 0;
}

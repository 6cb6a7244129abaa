// The log's SHA-256 on the published test vectors, on every system (the
// library differs: nettle on Linux, BCrypt on Windows).
#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "cli/upload/Sha256.h"

namespace {

TEST(Sha256, KnownDigests)
{
    const struct {
        std::string text;
        const char* digest;
    } cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'),
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cli::sha256Hex(c.text), c.digest) << c.text.size() << " bytes";
    }
}

TEST(Sha256, PiecesHashAsTheWhole)
{
    const std::string text(1000000, 'a');
    cli::CSha256 hash;
    for (std::size_t at = 0, piece = 1; at < text.size(); at += piece, piece = piece * 3 + 1) {
        hash.update(text.data() + at, std::min(piece, text.size() - at));
    }
    std::string hex;
    for (const std::uint8_t b : hash.finish()) {
        static const char kDigits[] = "0123456789abcdef";
        hex += kDigits[b >> 4];
        hex += kDigits[b & 0x0F];
    }
    EXPECT_EQ(hex, "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

}  // namespace

// The log's SHA-256 against sha256sum, over the lengths where the padding
// changes and over larger, random contents.
#include <cstdio>
#include <memory>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "cli/upload/Sha256.h"
#include "tests/support/Files.h"

namespace {

// What sha256sum says of the bytes.
std::string sha256sum(const std::string& bytes)
{
    testsupport::TempDir dir;
    const std::string path = dir.file("data");
    testsupport::writeFile(path, bytes);
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(("sha256sum '" + path + "'").c_str(), "r"),
                                               pclose);
    char digest[65] = {};
    if (!pipe || std::fread(digest, 1, 64, pipe.get()) != 64) {
        return "sha256sum gave nothing";
    }
    return digest;
}

std::string randomBytes(std::size_t n, unsigned seed)
{
    std::mt19937 random(seed);
    std::string bytes(n, '\0');
    for (char& c : bytes) {
        c = static_cast<char>(random());
    }
    return bytes;
}

TEST(Sha256, AgreesWithSha256sumAtEveryPaddingBoundary)
{
    for (std::size_t n : {1u, 55u, 56u, 57u, 63u, 64u, 65u, 119u, 120u, 127u, 128u, 129u, 1000u}) {
        const std::string bytes = randomBytes(n, static_cast<unsigned>(n));
        EXPECT_EQ(cli::sha256Hex(bytes), sha256sum(bytes)) << n << " bytes";
    }
}

TEST(Sha256, AgreesWithSha256sumOnLargeContentsTakenInPieces)
{
    const std::string bytes = randomBytes(3 * 1024 * 1024 + 17, 7);
    cli::CSha256 hash;
    // Pieces of uneven sizes, across the block boundaries.
    for (std::size_t at = 0, piece = 1; at < bytes.size();
         at += piece, piece = piece * 3 % 997 + 1) {
        hash.update(bytes.data() + at, std::min(piece, bytes.size() - at));
    }
    std::string hex;
    for (const std::uint8_t byte : hash.finish()) {
        char two[3];
        std::snprintf(two, sizeof two, "%02x", byte);
        hex += two;
    }
    EXPECT_EQ(hex, sha256sum(bytes));
    EXPECT_EQ(cli::sha256Hex(bytes), hex);
}

}  // namespace

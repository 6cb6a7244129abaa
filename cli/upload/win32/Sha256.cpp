#include "cli/upload/Sha256.h"

#include <cstdio>
#include <stdexcept>
#include <string>

#include <windows.h>
// After windows.h, whose types it uses.
#include <bcrypt.h>

namespace cli {

namespace {

// The provider is opened once for the program: it is made for that.
BCRYPT_ALG_HANDLE sha256Provider()
{
    static BCRYPT_ALG_HANDLE provider = [] {
        BCRYPT_ALG_HANDLE handle = nullptr;
        if (BCryptOpenAlgorithmProvider(&handle, BCRYPT_SHA256_ALGORITHM, nullptr, 0) != 0) {
            handle = nullptr;
        }
        return handle;
    }();
    return provider;
}

void check(NTSTATUS status, const char* step)
{
    if (status != 0) {
        char text[64];
        std::snprintf(text, sizeof text, "SHA-256: %s failed (0x%08lX)", step,
                      static_cast<unsigned long>(status));
        throw std::runtime_error(text);
    }
}

}  // namespace

struct CSha256::State {
    BCRYPT_HASH_HANDLE hash = nullptr;
    ~State()
    {
        if (hash) {
            BCryptDestroyHash(hash);
        }
    }
};

CSha256::CSha256() : m_state(std::make_unique<State>())
{
    BCRYPT_ALG_HANDLE provider = sha256Provider();
    if (!provider) {
        throw std::runtime_error("SHA-256: the system's provider cannot be opened");
    }
    check(BCryptCreateHash(provider, &m_state->hash, nullptr, 0, nullptr, 0, 0),
          "BCryptCreateHash");
}

CSha256::~CSha256() = default;

void CSha256::update(const void* data, std::size_t size)
{
    auto* bytes = static_cast<PUCHAR>(const_cast<void*>(data));
    // ULONG counts: large inputs in pieces.
    while (size > 0) {
        const ULONG piece = size > 0x40000000u ? 0x40000000u : static_cast<ULONG>(size);
        check(BCryptHashData(m_state->hash, bytes, piece, 0), "BCryptHashData");
        bytes += piece;
        size -= piece;
    }
}

std::array<std::uint8_t, 32> CSha256::finish()
{
    std::array<std::uint8_t, 32> digest{};
    check(BCryptFinishHash(m_state->hash, digest.data(), static_cast<ULONG>(digest.size()), 0),
          "BCryptFinishHash");
    return digest;
}

}  // namespace cli

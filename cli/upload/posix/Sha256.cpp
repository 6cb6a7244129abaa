#include "cli/upload/Sha256.h"

#include <nettle/sha2.h>

namespace cli {

struct CSha256::State {
    sha256_ctx context;
};

CSha256::CSha256() : m_state(std::make_unique<State>())
{
    sha256_init(&m_state->context);
}

CSha256::~CSha256() = default;

void CSha256::update(const void* data, std::size_t size)
{
    sha256_update(&m_state->context, size, static_cast<const std::uint8_t*>(data));
}

std::array<std::uint8_t, 32> CSha256::finish()
{
    std::array<std::uint8_t, 32> digest{};
    sha256_digest(&m_state->context, digest.size(), digest.data());
    return digest;
}

}  // namespace cli

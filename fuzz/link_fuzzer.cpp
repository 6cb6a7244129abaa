// The link's handling of the bytes an instrument sends, over a real
// pseudo-terminal: the answer handler drops everything before 0xB0, takes
// the 0xB0 and then reads nothing more; the reads that follow get exactly
// the bytes after it, in order, in requests of the size the input's first
// byte gives. The clock is virtual, so the handler's pauses cost nothing.
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <thread>
#include <vector>

#include <poll.h>
#include <unistd.h>

#include "platform/VirtualClock.h"
#include "sim/posix/CPseudoTerminal.h"
#include "transport/CIoState.h"
#include "transport/CKoraComm.h"

using transport::CKoraComm;
using transport::CSerialCommState;

namespace {

// Inputs up to this size fit the terminal's queue at once.
constexpr std::size_t kMaxBytes = 2048;

void sendAll(int master, const std::uint8_t* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(master, data, size);
        if (n <= 0) {
            std::abort();
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

// Waits in real time until the link has every byte queued.
void awaitQueued(CKoraComm& link, int count)
{
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (link.queuedBytes() < count) {
        if (std::chrono::steady_clock::now() > limit) {
            std::abort();
        }
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) {
        return 0;
    }
    static sim::CPseudoTerminal pty;
    static platform::CVirtualClock clock;
    const unsigned chunk = 1u + data[0] % 64;
    const std::uint8_t* bytes = data + 1;
    const std::size_t count = std::min(size - 1, kMaxBytes);

    CKoraComm link(clock);
    if (!link.open(pty.slavePath()) || !link.setState(CSerialCommState(19200, 8, 0, 0))) {
        std::abort();
    }
    link.setTimeout(150);
    link.purge(0);
    sendAll(pty.master(), bytes, count);
    awaitQueued(link, static_cast<int>(count));

    const std::uint8_t* answer = std::find(bytes, bytes + count, CKoraComm::kAnswerByte);
    const std::size_t dropped = static_cast<std::size_t>(answer - bytes);
    clock.clearPauses();
    while (!link.acknowledged() && link.queuedBytes() > 0) {
        link.onReceive(0, 0);
    }
    const bool found = answer != bytes + count;
    const std::size_t taken = found ? dropped + 1 : dropped;
    if (link.acknowledged() != (found ? 1 : 0) ||
        link.queuedBytes() != static_cast<int>(count - taken) || clock.pauses().size() != taken) {
        std::abort();
    }
    if (found) {
        link.onReceive(0, 0);  // after the answer: reads nothing, waits nothing
    }
    if (link.queuedBytes() != static_cast<int>(count - taken) || clock.pauses().size() != taken) {
        std::abort();
    }

    std::vector<std::uint8_t> rest(count - taken);
    for (std::size_t at = 0; at < rest.size();) {
        const auto want = static_cast<unsigned>(std::min<std::size_t>(chunk, rest.size() - at));
        if (link.read(rest.data() + at, want) != want || link.timedOut()) {
            std::abort();
        }
        at += want;
    }
    if (!std::equal(rest.begin(), rest.end(), bytes + taken)) {
        std::abort();
    }
    link.close();
    return 0;
}

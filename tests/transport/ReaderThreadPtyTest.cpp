#include <atomic>
#include <chrono>
#include <ctime>
#include <thread>

#include <gtest/gtest.h>

#include "tests/support/PtyPair.h"
#include "tests/support/WaitUntil.h"
#include "transport/CSerialComm.h"

// The reader thread on a pseudo-terminal (the memory-line cases are in
// ReaderThreadTest.cpp, which also runs on Windows).
using transport::CSerialComm;
using transport::CSerialCommState;

namespace {

using namespace std::chrono_literals;
using testsupport::waitUntil;

// CPU time of the whole process, for checking that a waiting reader does
// not spin.
std::chrono::milliseconds cpuTime()
{
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return std::chrono::milliseconds(t.tv_sec * 1000 + t.tv_nsec / 1000000);
}

// On a pseudo-terminal poll() reports a hang-up again and again: the reader
// must neither call the handler for bytes it left nor spin on the hang-up.
TEST(ReaderThreadOverPty, LeftBytesAndHangUpDoNotMakeTheReaderSpin)
{
    testsupport::CPtyPair pty;
    CSerialComm comm;
    ASSERT_EQ(comm.open(pty.slavePath()), 1) << comm.lastError();
    ASSERT_EQ(comm.setState(CSerialCommState(19200, 8, 0, 0)), 1);
    std::atomic<int> calls{0};
    ASSERT_EQ(comm.startReader([&](int, std::uint32_t) { ++calls; }, 0, 1), 1);
    pty.send({1});
    ASSERT_TRUE(waitUntil([&] { return calls.load() == 1; }));
    const auto cpuBefore = cpuTime();
    std::this_thread::sleep_for(150ms);
    EXPECT_EQ(calls.load(), 1);
    pty.send({2});
    ASSERT_TRUE(waitUntil([&] { return calls.load() == 2; }));

    pty.closeMaster();
    std::this_thread::sleep_for(150ms);
    EXPECT_LT(cpuTime() - cpuBefore, 60ms);
    const auto start = std::chrono::steady_clock::now();
    comm.stopReader();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 200ms);
}

// The reader's wait on a real descriptor: a stop wakes its poll().
TEST(ReaderThreadOverPty, StopWakesTheReadersPoll)
{
    testsupport::CPtyPair pty;
    CSerialComm comm;
    ASSERT_EQ(comm.open(pty.slavePath()), 1) << comm.lastError();
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(comm.startReader([](int, std::uint32_t) {}, 0, 1), 1);
        std::this_thread::sleep_for(20ms);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(comm.stopReader(), 1);
        EXPECT_LT(std::chrono::steady_clock::now() - start, 200ms);
    }
}

}  // namespace

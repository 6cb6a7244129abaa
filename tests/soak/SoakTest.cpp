// Uploads in a row into the simulated instrument over real pseudo-terminals,
// each with a fault, through the command line's upload routine on the
// virtual clock (so the protocol's pauses cost nothing). Every run must end
// with exactly the result its fault calls for, and nothing may be left
// behind: no file descriptor, no thread (memory: the ASan build runs this).
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "cli/firmware/FirmwareSummary.h"
#include "cli/upload/UploadPort.h"
#include "firmware/CFirmwareFile.h"
#include "firmware/CRecordDispatcher.h"
#include "platform/VirtualClock.h"
#include "sim/CInstrumentSim.h"
#include "tests/soak/FaultPlan.h"
#include "tests/support/FirmwareText.h"
#include "tests/support/PacedInstrument.h"
#include "tests/support/ProcessCounts.h"
#include "tests/support/UploadEvents.h"
#include "tests/support/WaitUntil.h"

using cli::failureText;
using cli::IUploadObserver;
using cli::pageNumberOf;
using cli::PortResult;
using cli::UploadFailure;
using cli::uploadToPort;
using firmware::CFirmwareFile;
using firmware::CRecordDispatcher;
using firmware::DataBlock;

namespace {

using namespace std::chrono_literals;
using soak::FaultPlan;

constexpr int kMaxPages = 6;

using testsupport::openDescriptors;
using testsupport::threadCount;

// The threads once those that were joined have left the task list: the
// kernel lists a joined thread until it has finished exiting, a moment after
// its join returned. A thread still there after a second was left running.
int threadsAfterJoins(int expected)
{
    testsupport::waitUntil([&] { return threadCount() <= expected; }, 1s, 1ms);
    return threadCount();
}

unsigned fromEnvironment(const char* name, unsigned fallback)
{
    const char* text = std::getenv(name);
    return text && *text ? static_cast<unsigned>(std::strtoul(text, nullptr, 10)) : fallback;
}

// Firmware files of 1..kMaxPages pages of random bytes, with their images.
class CFirmwareSet {
public:
    explicit CFirmwareSet(std::mt19937& random)
    {
        for (int pages = 1; pages <= kMaxPages; ++pages) {
            testsupport::Segment segment;
            segment.address =
                0x010000u + 0x2300u * static_cast<unsigned>(pages);  // page-aligned, numbers vary
            segment.bytes.resize(256u * static_cast<unsigned>(pages));
            for (auto& b : segment.bytes) {
                b = static_cast<std::uint8_t>(random());
            }
            const std::string path =
                m_dir.file("fw" + std::to_string(pages) + (pages % 2 ? ".mot" : ".moc"));
            std::string text = testsupport::writeS2Records({segment});
            testsupport::writeFile(path, pages % 2 ? text : firmware::encipherText(text));
            CFirmwareFile file(path);
            file.readLines();
            m_files.push_back({path, std::make_unique<CRecordDispatcher>(file.releaseLines())});
        }
    }
    const std::string& path(int pages) const { return m_files[pages - 1].path; }
    const CRecordDispatcher& image(int pages) const { return *m_files[pages - 1].image; }

private:
    struct File {
        std::string path;
        std::unique_ptr<CRecordDispatcher> image;
    };
    testsupport::TempDir m_dir;
    std::vector<File> m_files;
};

class FaultSoak : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // A sanitizer's runtime starts a thread of its own with the first
        // thread of the process; let it do so before anything is counted.
        std::thread([] {}).join();
    }

    // One upload with the plan's fault; every check of its outcome.
    void runOne(const FaultPlan& plan)
    {
        SCOPED_TRACE(plan.describe());
        const int fdsBefore = openDescriptors();
        const int threadsBefore = threadCount();
        {
            platform::CVirtualClock clock(0xFFFF0000u);  // time wraps during the run
            sim::CInstrumentSim instrument(clock, plan.options);
            const testsupport::CPacedInstrument pacing(clock, instrument);
            testsupport::CUploadEvents observer;
            const std::atomic<bool> interrupted{false};
            const PortResult result =
                uploadToPort("soak", instrument.slavePath(), m_files.path(plan.pages),
                             testsupport::readFile(m_files.path(plan.pages)), observer, nullptr,
                             interrupted, clock);
            instrument.drain();  // the host's close
            instrument.close();
            const sim::SimReport report = instrument.report();

            ASSERT_FALSE(pacing.stuck())
                << "the link's reader did not take the instrument's answer";
            EXPECT_EQ(result.exitCode(), plan.exitCode);
            ASSERT_EQ(result.failure.has_value(), plan.failureId != 0)
                << (result.failure ? failureText(*result.failure) + ": " + result.failure->detail
                                   : "done");
            if (result.failure) {
                EXPECT_EQ(result.failure->id, plan.failureId) << result.failure->detail;
                EXPECT_FALSE(report.completed);
            } else {
                EXPECT_TRUE(report.completed);
                EXPECT_TRUE(report.violations.empty()) << report.violations.front();
            }
            EXPECT_EQ(observer.starts, 1);
            EXPECT_EQ(observer.dones + observer.failures, 1);
            EXPECT_EQ(observer.dones, plan.failureId == 0 ? 1 : 0);
            EXPECT_EQ(observer.pages, plan.pagesSent);
            EXPECT_EQ(result.pagesSent, plan.pagesSent);
            EXPECT_EQ(result.pages, plan.pages);
            expectPagesArrived(m_files.image(plan.pages), report, plan.pagesSent);
        }
        EXPECT_EQ(openDescriptors(), fdsBefore) << "a file descriptor was left open";
        EXPECT_EQ(threadsAfterJoins(threadsBefore), threadsBefore) << "a thread was left running";
        ++m_kinds[plan.kind];
    }

    static void expectPagesArrived(const CRecordDispatcher& image, const sim::SimReport& report,
                                   int count)
    {
        ASSERT_EQ(report.pages.size(), static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            const DataBlock& page = *image.getBlock(2, i);
            EXPECT_EQ(report.pages[i].page, pageNumberOf(page)) << "page " << i;
            EXPECT_EQ(report.pages[i].data,
                      std::vector<std::uint8_t>(page.data.get(), page.data.get() + page.length))
                << "page " << i;
        }
    }

    std::mt19937 m_random{fromEnvironment("TARNEL_SOAK_SEED", std::random_device{}())};
    CFirmwareSet m_files{m_random};
    std::map<FaultPlan::Kind, int> m_kinds;
};

// Each fault once, at its edges: the hang-up before the first page and
// after the last, one byte of noise, a zero and a near-miss as answers.
TEST_F(FaultSoak, EachFaultEndsAsItCallsFor)
{
    auto with = [](auto change) {
        sim::SimOptions options;
        change(options);
        return options;
    };
    const struct {
        FaultPlan::Kind kind;
        sim::SimOptions options;
        int pages;
    } cases[] = {
        {FaultPlan::Good, {}, 1},
        {FaultPlan::Good, {}, kMaxPages},
        {FaultPlan::Silent, with([](auto& o) { o.silent = true; }), 2},
        {FaultPlan::WrongAnswer, with([](auto& o) { o.answer = 0x00; }), 2},
        {FaultPlan::WrongAnswer, with([](auto& o) { o.answer = 0xB1; }), 2},
        {FaultPlan::LateAnswer, with([](auto& o) { o.answerDelayMs = 150; }), 2},
        {FaultPlan::Noise, with([](auto& o) { o.noise = 1; }), 3},
        {FaultPlan::Noise, with([](auto& o) { o.noise = 12; }), 3},
        {FaultPlan::HangUp, with([](auto& o) { o.hangupAfterPages = 0; }), 3},
        {FaultPlan::HangUp, with([](auto& o) { o.hangupAfterPages = 1; }), 3},
        {FaultPlan::HangUp, with([](auto& o) { o.hangupAfterPages = 3; }), 3},
    };
    for (const auto& c : cases) {
        runOne(soak::planFor(c.kind, c.options, c.pages));
    }
}

// Hundreds of runs with random faults, bounded in count and in time; at the
// end the process holds exactly the descriptors and threads it had.
TEST_F(FaultSoak, RandomFaultsInARow)
{
    const unsigned seed =
        fromEnvironment("TARNEL_SOAK_SEED", static_cast<unsigned>(std::random_device{}()));
    m_random.seed(seed);
    const unsigned runs = fromEnvironment("TARNEL_SOAK_RUNS", 500);
    const auto limit = std::chrono::steady_clock::now() +
                       std::chrono::seconds(fromEnvironment("TARNEL_SOAK_SECONDS", 120));
    const int fdsBefore = openDescriptors();
    const int threadsBefore = threadCount();
    unsigned done = 0;
    for (; done < runs && std::chrono::steady_clock::now() < limit && !HasFailure(); ++done) {
        const int pages = std::uniform_int_distribution<int>(1, kMaxPages)(m_random);
        SCOPED_TRACE("run " + std::to_string(done + 1) + " of seed " + std::to_string(seed) +
                     " (TARNEL_SOAK_SEED reproduces it)");
        runOne(soak::drawFault(m_random, pages));
    }
    EXPECT_EQ(openDescriptors(), fdsBefore);
    EXPECT_EQ(threadsAfterJoins(threadsBefore), threadsBefore);
    std::string summary;
    for (const auto& [kind, count] : m_kinds) {
        summary += " " + std::string(soak::kindName(kind)) + " " + std::to_string(count);
    }
    std::printf("soak: %u runs (seed %u):%s\n", done, seed, summary.c_str());
    if (done >= 60 && !HasFailure()) {
        EXPECT_EQ(m_kinds.size(), static_cast<std::size_t>(FaultPlan::kKinds))
            << "not every fault was drawn";
    }
}

}  // namespace

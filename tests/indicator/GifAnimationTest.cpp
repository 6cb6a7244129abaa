#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>

#include <gtest/gtest.h>
#include <unistd.h>

#include "GifTestFiles.h"
#include "RecordingDc.h"
#include "indicator/CGifAnimation.h"

using indicator::CGifAnimation;

namespace {

using namespace std::chrono_literals;

// Records every delay the animation asks for. The first `budget` waits
// pass at once; the next one parks until cancelled, so a test sees exactly
// where the thread is.
class CScriptedWait final : public platform::CCancellableWait {
public:
    explicit CScriptedWait(std::size_t budget) : m_budget(budget) {}

    bool waitFor(std::uint32_t ms) override
    {
        std::unique_lock lock(m_mutex);
        m_delays.push_back(ms);
        if (m_delays.size() <= m_budget && !m_cancelled) {
            return true;
        }
        m_parked = true;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_cancelled; });
        m_parked = false;
        return false;
    }
    void cancel() override
    {
        std::lock_guard lock(m_mutex);
        m_cancelled = true;
        m_changed.notify_all();
    }
    void reset() override
    {
        std::lock_guard lock(m_mutex);
        m_cancelled = false;
    }

    // Waits (bounded) until the thread parks in a wait.
    bool waitUntilParked()
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, 10s, [this] { return m_parked; });
    }
    std::vector<std::uint32_t> delays()
    {
        std::lock_guard lock(m_mutex);
        return m_delays;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::uint32_t> m_delays;
    std::size_t m_budget;
    bool m_cancelled = false;
    bool m_parked = false;
};

// Writes a GIF whose frame i has the delay delays[i] and pixel value i.
void writeAnimation(const std::string& path, const std::vector<int>& delays)
{
    giftools::CGifWriter gif(4, 4, greyTable(16));
    for (std::size_t i = 0; i < delays.size(); ++i) {
        gif.image(
            imageOf(4, 4, std::vector<std::uint8_t>(16, static_cast<std::uint8_t>(i)), delays[i]));
    }
    ASSERT_TRUE(giftools::writeFile(path, gif.finish()));
}

struct CRepaints {
    std::mutex mutex;
    std::vector<int> frames;  // the frame index at each repaint request
    void record(const CGifAnimation& animation)
    {
        std::lock_guard lock(mutex);
        frames.push_back(animation.frameIndex());
    }
    std::vector<int> get()
    {
        std::lock_guard lock(mutex);
        return frames;
    }
};

class GifAnimationTest : public testing::Test {
protected:
    CGifAnimation& make(std::size_t budget, const std::vector<int>& delays)
    {
        writeAnimation(m_dir.file("a.gif"), delays);
        auto wait = std::make_unique<CScriptedWait>(budget);
        m_wait = wait.get();
        m_animation = std::make_unique<CGifAnimation>(std::move(wait));
        m_animation->setRepaintCallback([this] { m_repaints.record(*m_animation); });
        EXPECT_EQ(m_animation->load(m_dir.file("a.gif").c_str()), static_cast<int>(delays.size()));
        return *m_animation;
    }

    testsupport::TempDir m_dir;
    CRepaints m_repaints;
    CScriptedWait* m_wait = nullptr;
    std::unique_ptr<CGifAnimation> m_animation;
};

TEST_F(GifAnimationTest, ShowsEachFrameForItsDelayAndAHundredMillisecondsForNone)
{
    CGifAnimation& animation = make(6, {0, 5, 20});
    animation.start();
    ASSERT_TRUE(m_wait->waitUntilParked());
    animation.stop();
    EXPECT_EQ(m_wait->delays(), (std::vector<std::uint32_t>{100, 50, 200, 100, 50, 200, 100}));
    EXPECT_EQ(m_repaints.get(), (std::vector<int>{0, 1, 2, 0, 1, 2, 0}));
    EXPECT_FALSE(animation.isRunning());
}

TEST_F(GifAnimationTest, StopKeepsTheFrameAndStartResumesThere)
{
    CGifAnimation& animation = make(2, {1, 2, 3, 4, 5});
    animation.start();
    ASSERT_TRUE(m_wait->waitUntilParked());  // on the third frame
    animation.stop();
    EXPECT_EQ(animation.frameIndex(), 2);
    EXPECT_EQ(m_repaints.get(), (std::vector<int>{0, 1, 2}));

    animation.start();
    ASSERT_TRUE(m_wait->waitUntilParked());
    animation.stop();
    EXPECT_EQ(m_repaints.get(), (std::vector<int>{0, 1, 2, 2}));
    EXPECT_EQ(m_wait->delays(), (std::vector<std::uint32_t>{10, 20, 30, 30}));
    EXPECT_EQ(animation.frameIndex(), 2);
}

TEST_F(GifAnimationTest, StartAndStopDoNothingWhenThereIsNothingToPlay)
{
    CGifAnimation& still = make(100, {5});
    still.start();  // a single frame stays still
    EXPECT_FALSE(still.isRunning());
    still.stop();
    EXPECT_TRUE(m_repaints.get().empty());
    EXPECT_TRUE(m_wait->delays().empty());

    CGifAnimation empty;
    EXPECT_EQ(empty.animation(), nullptr);
    empty.start();
    EXPECT_FALSE(empty.isRunning());
    empty.stop();
    CRecordingDc dc;
    empty.paint(dc);
    EXPECT_TRUE(dc.m_calls.empty());
}

TEST_F(GifAnimationTest, StartWhilePlayingStartsNoSecondThread)
{
    CGifAnimation& animation = make(0, {5, 5});
    animation.start();
    ASSERT_TRUE(m_wait->waitUntilParked());
    animation.start();
    animation.stop();
    EXPECT_EQ(m_repaints.get(), (std::vector<int>{0}));
}

TEST_F(GifAnimationTest, PaintsTheCurrentFrameAtItsOwnPlace)
{
    giftools::CGifWriter gif(20, 20, greyTable(4));
    for (int i = 0; i < 3; ++i) {
        auto image = imageOf(2, 2, std::vector<std::uint8_t>(4, 1));
        image.left = 3 * i;
        image.top = 10 + i;
        image.delay = 1;
        gif.image(image);
    }
    ASSERT_TRUE(giftools::writeFile(m_dir.file("placed.gif"), gif.finish()));
    auto wait = std::make_unique<CScriptedWait>(1);
    CScriptedWait* scripted = wait.get();
    CGifAnimation animation(std::move(wait));
    ASSERT_EQ(animation.load(m_dir.file("placed.gif").c_str()), 3);
    CRecordingDc dc;
    animation.paint(dc);
    animation.start();
    ASSERT_TRUE(scripted->waitUntilParked());
    animation.stop();
    animation.paint(dc);
    ASSERT_EQ(dc.m_calls.size(), 2u);
    EXPECT_EQ(dc.m_calls[0].x, 0);
    EXPECT_EQ(dc.m_calls[0].y, 10);
    EXPECT_EQ(dc.m_calls[1].x, 3);
    EXPECT_EQ(dc.m_calls[1].y, 11);
    EXPECT_EQ(dc.m_calls[1].pixels, animation.animation()->frame(1).m_pixels.get());
}

// The one real-time check: a stop during a wait of eleven minutes returns
// at once, without a further repaint.
TEST(GifAnimationRealTime, StopCutsALongDelayShort)
{
    testsupport::TempDir dir;
    writeAnimation(dir.file("slow.gif"), {65535, 65535});
    CGifAnimation animation;
    std::mutex mutex;
    std::condition_variable painted;
    int repaints = 0;
    animation.setRepaintCallback([&] {
        std::lock_guard lock(mutex);
        ++repaints;
        painted.notify_all();
    });
    ASSERT_EQ(animation.load(dir.file("slow.gif").c_str()), 2);
    animation.start();
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(painted.wait_for(lock, 10s, [&] { return repaints == 1; }));
    }
    const auto before = std::chrono::steady_clock::now();
    animation.stop();
    EXPECT_LT(std::chrono::steady_clock::now() - before, 2s);
    EXPECT_FALSE(animation.isRunning());
    EXPECT_EQ(animation.frameIndex(), 0);
    EXPECT_EQ(repaints, 1);
}

// Runs a test in a scratch directory as the current directory, restoring
// the old one afterwards.
class GifAnimationLoad : public testing::Test {
protected:
    void SetUp() override
    {
        m_old = std::filesystem::current_path();
        std::filesystem::create_directories(std::filesystem::path(m_dir.path()) / "work" / "res");
        std::filesystem::create_directories(std::filesystem::path(m_dir.path()) / "res");
        std::filesystem::current_path(std::filesystem::path(m_dir.path()) / "work");
    }
    void TearDown() override { std::filesystem::current_path(m_old); }
    std::string at(const std::string& relative) const { return m_dir.file(relative); }

    testsupport::TempDir m_dir;
    std::filesystem::path m_old;
};

TEST_F(GifAnimationLoad, TriesTheNameThenResThenParentRes)
{
    struct CCase {
        const char* what;
        std::vector<std::pair<const char*, int>> files;  // path below the scratch dir, frames
        int expected;
    };
    const CCase cases[] = {
        {"only ../res", {{"res/connect.gif", 3}}, 3},
        {"res before ../res", {{"work/res/connect.gif", 4}, {"res/connect.gif", 3}}, 4},
        {"the name itself first",
         {{"work/connect.gif", 2}, {"work/res/connect.gif", 4}, {"res/connect.gif", 3}},
         2},
        {"nowhere", {}, 0},
    };
    for (const auto& c : cases) {
        for (const char* place : {"work/connect.gif", "work/res/connect.gif", "res/connect.gif"}) {
            std::filesystem::remove(at(place));
        }
        for (const auto& [place, frames] : c.files) {
            writeAnimation(at(place), std::vector<int>(static_cast<std::size_t>(frames), 1));
        }
        CGifAnimation animation;
        EXPECT_EQ(animation.load("connect.gif"), c.expected) << c.what;
        EXPECT_EQ(animation.animation() != nullptr, c.expected != 0) << c.what;
    }
}

TEST_F(GifAnimationLoad, ASecondLoadAppendsAndAFailedOneKeepsWhatWasThere)
{
    writeAnimation(at("work/res/connect.gif"), {1, 2, 3});
    CGifAnimation animation;
    EXPECT_EQ(animation.load(""), 0);
    EXPECT_EQ(animation.load("connect.gif"), 3);
    EXPECT_EQ(animation.load("connect.gif"), 6);
    EXPECT_EQ(animation.load("missing.gif"), 0);
    ASSERT_NE(animation.animation(), nullptr);
    ASSERT_EQ(animation.animation()->count(), 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(animation.animation()->frame(i).m_delayMs, 10 * (i % 3 + 1));
    }
}

TEST_F(GifAnimationLoad, LoadingWhilePlayingStopsTheThreadForTheLoad)
{
    writeAnimation(at("work/connect.gif"), {1, 2});
    auto wait = std::make_unique<CScriptedWait>(1);
    CScriptedWait* scripted = wait.get();
    CGifAnimation animation(std::move(wait));
    ASSERT_EQ(animation.load("connect.gif"), 2);
    animation.start();
    ASSERT_TRUE(scripted->waitUntilParked());
    EXPECT_EQ(animation.load("connect.gif"), 4);
    EXPECT_TRUE(animation.isRunning());
    ASSERT_TRUE(scripted->waitUntilParked());
    animation.stop();
    EXPECT_EQ(scripted->delays(), (std::vector<std::uint32_t>{10, 20, 20}));
}

}  // namespace

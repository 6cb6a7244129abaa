// A complete upload into a simulated instrument, on the tool's real pacing.
#include <cstdlib>
#include <set>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <wx/gauge.h>

#include "app/CTarnelDoc.h"
#include "app/wx/CGifAnimationCtrl.h"
#include "platform/wx/CStaticText.h"
#include "res/ResourceIds.h"
#include "tests/wx/GuiFixture.h"

namespace guitest {
namespace {

class UploadTest : public DesktopTest {};

TEST_F(UploadTest, CompleteUploadSendsEveryPageAndShowsDone)
{
    constexpr int kPages = 2;
    constexpr int kFirstPage = 0x0312;
    // Pacing is checked with room for a busy machine's scheduling; the
    // programmer's own tests hold it to the millisecond on virtual time.
    sim::SimOptions options;
    options.toleranceMs = 40;
    auto& sim = instrument(1, options);
    const std::string path = writeFirmware("two.mot", kPages, kFirstPage);
    startTool(path);
    // Our own descriptor on the instrument's end keeps the line's settings
    // readable after the tool has closed the port.
    const int line = ::open(sim.slavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(line, 0);

    // Watch the run from inside: the form while it is on the stack.
    int maxProgress = 0;
    int highDuringRun = -1;
    int connectPaintsAt1s = -1, connectPaintsAt2s = -1;
    bool connectShown = false, doneShownDuringRun = false;
    std::function<void()> sample;
    std::set<int> sweepSteps;
    bool triedDuringSweep = false;
    sample = [&] {
        if (!view() || !view()->isRunning()) {
            return;
        }
        if (form()->m_progress.high() == 10) {  // the completion sweep
            sweepSteps.insert(form()->m_progress.getPos());
            if (!triedDuringSweep) {
                triedDuringSweep = true;
                command(res::ID_FILE_OPEN);
                command(res::ID_UPLOAD, Source::Toolbar);
            }
        } else {
            maxProgress = std::max(maxProgress, form()->m_progress.getPos());
            highDuringRun = form()->m_progress.high();
        }
        connectShown = connectShown || form()->m_connectAnimation->IsShown();
        doneShownDuringRun = doneShownDuringRun || form()->doneTextControl()->IsShown();
        after(20, sample);
    };
    after(50, sample);
    // 1 s and 2 s into the run the connect sequence sits in long pauses:
    // the animation must go on painting all the same.
    after(1000, [&] { connectPaintsAt1s = form()->m_connectAnimation->paintCount(); });
    after(2000, [&] { connectPaintsAt2s = form()->m_connectAnimation->paintCount(); });

    command(res::ID_UPLOAD);

    EXPECT_TRUE(m_boxes.empty()) << m_boxes.front().text;
    // The instrument took exactly the file's pages, in order, and the close.
    const sim::SimReport report = sim.report();
    ASSERT_EQ(report.pages.size(), static_cast<std::size_t>(kPages));
    for (int i = 0; i < kPages; ++i) {
        EXPECT_EQ(report.pages[i].page, kFirstPage + i);
        ASSERT_EQ(report.pages[i].data.size(), 256u);
        for (int b = 0; b < 256; ++b) {
            ASSERT_EQ(report.pages[i].data[b], static_cast<std::uint8_t>(b * 7 + i))
                << "page " << i;
        }
    }
    EXPECT_TRUE(report.completed);
    EXPECT_TRUE(report.violations.empty()) << report.violations.front();

    // Progress: range half the file's length; each page its 259 bytes plus
    // 6 per record (8 records of 32 bytes a page).
    EXPECT_EQ(highDuringRun, static_cast<int>(testsupport::readFile(path).size()) / 2);
    EXPECT_EQ(maxProgress, kPages * (259 + 6 * 8));
    EXPECT_TRUE(connectShown);
    EXPECT_FALSE(doneShownDuringRun);
    EXPECT_GT(connectPaintsAt2s, connectPaintsAt1s + 2) << "the animation stood still in a pause";
    // The sweep was drawn step by step, and nothing could start meanwhile.
    EXPECT_GE(sweepSteps.size(), 5u);
    EXPECT_TRUE(triedDuringSweep);
    EXPECT_EQ(m_fileDialogs, 0);

    // The completion: sweep at 10 of 10, the message in bold on green, the
    // disconnect animation playing where the connect one was.
    EXPECT_EQ(form()->m_progress.getPos(), 10);
    EXPECT_EQ(form()->m_progress.high(), 10);
    auto* gauge = static_cast<wxGauge*>(form()->progressControl());
    EXPECT_EQ(gauge->GetValue(), gauge->GetRange());
    platform::gui::CStaticText* done = form()->doneTextControl();
    EXPECT_TRUE(done->IsShown());
    EXPECT_EQ(done->GetLabel(), "Done - disconnect instrument.");
    EXPECT_EQ(done->GetBackgroundColour(), wxColour(0, 255, 0));
    EXPECT_EQ(done->GetFont().GetWeight(), wxFONTWEIGHT_BOLD);
    EXPECT_TRUE(form()->m_disconnectAnimation->IsShown());
    EXPECT_TRUE(form()->m_disconnectAnimation->animation().isRunning());
    EXPECT_FALSE(form()->m_connectAnimation->IsShown());
    EXPECT_TRUE(view()->m_done);
    EXPECT_EQ(view()->m_cancelled, 0);
    EXPECT_FALSE(app().document()->m_busy);

    // The line was set back to 9600 bit/s, as the link read it back, and
    // the port let go.
    const std::string text = testsupport::readFile(std::getenv("TARNEL_TEST_LOG"));
    EXPECT_NE(text.find("line\tbefore close\t9600\nline\tafter close\tclosed\n"), std::string::npos)
        << text;
    EXPECT_EQ(::flock(line, LOCK_EX | LOCK_NB), 0) << "the tool still holds the port";
    ::close(line);

    // Opening a file hides the completion and both animations first.
    m_filesToOpen.push_back(path);
    command(res::ID_FILE_OPEN);
    EXPECT_FALSE(done->IsShown());
    EXPECT_FALSE(form()->m_disconnectAnimation->IsShown());
    EXPECT_FALSE(form()->m_disconnectAnimation->animation().isRunning());
}

}  // namespace
}  // namespace guitest

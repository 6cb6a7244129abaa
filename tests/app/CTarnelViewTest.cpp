// The upload form's logic without a window: a recording form, a virtual
// clock, and the real programmer on an in-memory line whose far end plays a
// boot loader. Each test checks the exact order of what the form is told.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/CTarnelDoc.h"
#include "app/CTarnelView.h"
#include "app/IUploadForm.h"
#include "platform/CMemoryPort.h"
#include "platform/MessageBox.h"
#include "platform/Utf8Path.h"
#include "platform/VirtualClock.h"
#include "protocol/CDeviceProgrammer.h"
#include "tests/support/Environment.h"
#include "tests/support/FirmwareText.h"
#include "tests/support/ForwardingPort.h"
#include "tests/support/MessageBoxes.h"
#include "tests/support/UploadBytes.h"
#include "tests/support/WaitUntil.h"
#include "transport/CKoraComm.h"

using app::CTarnelDoc;
using app::CTarnelView;
using app::FormAnimation;
using app::FormPart;
using app::IInstanceLock;
using app::InstanceLockResult;
using app::IPortScan;
using app::IUploadForm;
using transport::CKoraComm;

namespace {

using Steps = std::vector<std::string>;
using ::testing::HasSubstr;

Steps operator+(Steps a, const Steps& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const char* nameOf(FormPart part)
{
    switch (part) {
        case FormPart::DoneText:
            return "DoneText";
        case FormPart::ConnectAnimation:
            return "ConnectAnimation";
        case FormPart::DisconnectAnimation:
            return "DisconnectAnimation";
    }
    return "?";
}

const char* nameOf(FormAnimation animation)
{
    return animation == FormAnimation::Connect ? "Connect" : "Disconnect";
}

using Box = testsupport::ShownBox;

// Records every call as one step, with the clock's time; plays the controls
// as far as the view reads them back (a progress bar that keeps its position
// inside its range, a port list sorted by text). Pumps are counted, not
// recorded (one per byte). Its boxes are recorded and answered as a
// CBoxRecorder's.
class CRecordingForm final : public IUploadForm, public testsupport::CBoxRecorder {
public:
    CRecordingForm(platform::CClock& clock, const CTarnelDoc& document)
        : m_clock(clock), m_document(document)
    {
    }

    void show(FormPart part) override { step(std::string("show ") + nameOf(part)); }
    void hide(FormPart part) override { step(std::string("hide ") + nameOf(part)); }
    void setProgressRange(int low, int high) override
    {
        m_low = low;
        m_high = std::max(low, high);
        m_position = std::clamp(m_position, m_low, m_high);
        step("range " + std::to_string(low) + ".." + std::to_string(high));
    }
    void setProgressPosition(int position) override
    {
        m_position = std::clamp(position, m_low, m_high);
        step("pos " + std::to_string(m_position));
    }
    int progressPosition() const override { return m_position; }
    void setFileName(const std::string& name) override { step("file " + name); }
    void setFileTooltip(const std::string& text) override { step("file tooltip " + text); }
    int portCount() const override { return static_cast<int>(m_ports.size()); }
    int addPort(const std::string& name, int number) override
    {
        const auto at = std::lower_bound(
            m_ports.begin(), m_ports.end(), name,
            [](const auto& entry, const std::string& key) { return entry.first < key; });
        const int index = static_cast<int>(at - m_ports.begin());
        m_ports.insert(at, {name, number});
        step("add " + name + "=" + std::to_string(number) + " at " + std::to_string(index));
        return index;
    }
    void selectPort(int index) override
    {
        m_selected = index;
        step("select " + std::to_string(index));
    }
    int selectedPort() const override { return m_selected; }
    std::string portName(int index) const override
    {
        return index >= 0 && index < portCount() ? m_ports[index].first : std::string();
    }
    void setPortTooltip(const std::string& text) override { step("port tooltip " + text); }
    void setDoneBackground() override { step("background"); }
    void setDoneFont() override { step("font"); }
    int loadAnimation(FormAnimation animation, const std::string& fileName) override
    {
        step(std::string("load ") + nameOf(animation) + " " + fileName);
        return 4;
    }
    void startAnimation(FormAnimation animation) override
    {
        step(std::string("start ") + nameOf(animation));
    }
    void stopAnimation(FormAnimation animation) override
    {
        step(std::string("stop ") + nameOf(animation));
    }
    platform::Answer messageBox(const std::string& text, const std::string& caption,
                                platform::BoxStyle style, const std::string& detail) override
    {
        step("box " + text);
        return m_reporter(text, caption, style, detail);
    }
    void busyChanged() override { step(m_document.m_busy ? "busy on" : "busy off"); }
    void pumpMessages() override
    {
        ++m_pumps;
        if (m_onPump) {
            m_onPump();
        }
    }
    void requestClose() override { step("close"); }
    void runFinished() override { step("finished"); }
    bool eventLogActive() const override { return true; }
    void logEvent(std::string_view line) override { step("log " + std::string(line)); }

    // The range is the sweep's.
    bool sweeping() const { return m_low == 0 && m_high == 10; }

    Steps m_steps;
    std::vector<std::uint32_t> m_times;  // the clock's time of each step
    platform::BoxReporter m_reporter = reporter();
    std::function<void()> m_onPump;
    int m_pumps = 0;

private:
    void step(std::string text)
    {
        m_steps.push_back(std::move(text));
        m_times.push_back(m_clock.tickCount());
    }

    platform::CClock& m_clock;
    const CTarnelDoc& m_document;
    int m_low = 0;
    int m_high = 100;
    int m_position = 0;
    std::vector<std::pair<std::string, int>> m_ports;
    int m_selected = -1;
};

class CFakePortScan final : public IPortScan {
public:
    explicit CFakePortScan(std::vector<int> found, int* scans)
        : m_found(std::move(found)), m_scans(scans)
    {
    }
    std::vector<int> scanPorts() override
    {
        ++*m_scans;
        std::vector<int> list = m_found;
        list.push_back(-1);
        return list;
    }
    std::string describePort(const std::string& name) override { return "device of " + name; }
    std::string describeNoPort() override { return "no port"; }

private:
    std::vector<int> m_found;
    int* m_scans;
};

class CFakeLock final : public IInstanceLock {
public:
    explicit CFakeLock(bool* released) : m_released(released) {}
    ~CFakeLock() override { *m_released = true; }

private:
    bool* m_released;
};

// The view's clock: the test's own, which must outlive the line's two ends.
class CClockRef final : public platform::CClock {
public:
    explicit CClockRef(platform::CClock& clock) : m_clock(clock) {}
    std::uint32_t tickCount() override { return m_clock.tickCount(); }
    void sleep(std::uint32_t ms) override { m_clock.sleep(ms); }
    bool followsRealTime() const override { return m_clock.followsRealTime(); }

private:
    platform::CClock& m_clock;
};

// A driver that opens the device but then fails the rest of its open, and
// refuses every line setting: the port is open all the same.
class CStubbornPort final : public testsupport::CForwardingPort {
public:
    using CForwardingPort::CForwardingPort;
    bool open(const std::string& path) override
    {
        port().open(path);
        port().noteError(path + ": could not set the buffer sizes");
        return false;
    }
    bool setLine(const platform::LineSettings&) override
    {
        port().noteError(port().path() + ": the driver refused the line settings");
        return false;
    }
};

using testsupport::kConnectBytes;
using testsupport::kFinishBytes;
using testsupport::kPageBytes;
using testsupport::kPageProgress;
using testsupport::kWakeUpBytes;

const Steps kResetDisplay = {"hide DoneText", "stop Connect", "stop Disconnect",
                             "hide ConnectAnimation", "hide DisconnectAnimation"};
const Steps kRunEnded = {"stop Connect", "hide ConnectAnimation", "busy off", "log run\tended",
                         "finished"};

class TarnelView : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_clock.setSleepHook([this](std::uint32_t) { onSleep(); });
    }

    void TearDown() override
    {
        m_view.reset();
        m_clock.setSleepHook(nullptr);
    }

    // The view on the line (or on `port` in its place), started as the
    // application starts it: the document, then the initial update.
    void makeView(std::unique_ptr<platform::ISerialPort> port = nullptr)
    {
        CTarnelView::Services services;
        services.clock = std::make_unique<CClockRef>(m_clock);
        services.ports = std::make_unique<CFakePortScan>(m_found, &m_scans);
        services.lockInstance = [this](const std::string& name, InstanceLockResult& result) {
            m_lockName = name;
            result = m_lockResult;
            return result == InstanceLockResult::Failed
                       ? nullptr
                       : std::make_unique<CFakeLock>(&m_lockReleased);
        };
        services.port = port ? std::move(port) : m_far.makePort();
        m_view = std::make_unique<CTarnelView>(m_form, m_doc, std::move(services));
    }

    // Opens a firmware file of `pages` full pages, as File Open does.
    std::string openFirmware(int pages, const std::string& name = "fw.mot")
    {
        std::vector<testsupport::Segment> segments;
        for (int i = 0; i < pages; ++i) {
            testsupport::Segment segment{static_cast<std::uint32_t>(0x0100 + i) << 8, {}};
            for (int b = 0; b < 256; ++b) {
                segment.bytes.push_back(static_cast<std::uint8_t>(b * 7 + i));
            }
            segments.push_back(segment);
        }
        return openFile(name, testsupport::writeS2Records(segments));
    }
    std::string openFile(const std::string& name, const std::string& content)
    {
        const std::string path = m_dir.file(name);
        testsupport::writeFile(path, content);
        m_doc.OnOpenDocument(path);
        m_doc.SetPathName(path);
        return path;
    }

    // A view with a file open and COM1 chosen; the record starts empty.
    void startWithFirmware(int pages, std::unique_ptr<platform::ISerialPort> port = nullptr)
    {
        openFirmware(pages);
        makeView(std::move(port));
        m_view->OnInitialUpdate();
        ASSERT_EQ(m_view->m_portText, "COM1");
        ASSERT_TRUE(m_view->uploadEnabled());
        m_form.m_steps.clear();
        m_form.m_times.clear();
    }

    Steps runStarted() const
    {
        return kResetDisplay +
               Steps({"range 0.." + std::to_string(m_doc.m_fileLength / 2), "pos 0", "busy on",
                      "show ConnectAnimation", "start Connect", "log run\tstarted"});
    }

    std::vector<std::string> boxTexts() const
    {
        std::vector<std::string> texts;
        for (const Box& box : m_form.m_boxes) {
            texts.push_back(box.text);
        }
        return texts;
    }

    // Every pause of the view's thread: the far end takes what was written
    // and, once the wake-up is in, answers and waits (in real time) until
    // the link's reader has seen the answer, as a boot loader answering
    // within the pause would allow. The reader's own pauses pass.
    void onSleep()
    {
        if (std::this_thread::get_id() != m_host) {
            return;
        }
        const auto got = m_far.receive();
        m_received += got.size();
        if (m_answers && !m_answered && m_received >= kWakeUpBytes) {
            m_answered = true;
            m_far.send({0xB0});
            testsupport::waitUntil(
                [this] {
                    CKoraComm* link =
                        m_view && m_view->m_programmer ? m_view->m_programmer->link() : nullptr;
                    return !link || link->acknowledged();
                },
                std::chrono::seconds(5), std::chrono::microseconds(200));
        }
        if (m_onSleep) {
            m_onSleep();
        }
    }

    std::size_t received()
    {
        m_received += m_far.receive().size();
        return m_received;
    }

    // Port names resolve in a folder of the test's own; COM1 is the line.
    static testsupport::Variables portVariables(const std::string& dir, const std::string& line)
    {
        testsupport::Variables values = testsupport::unopenablePorts(dir);
        values.emplace_back("TARNEL_DEV_DIR", dir);
        values.emplace_back("TARNEL_COM1", line);
        return values;
    }

    testsupport::TempDir m_dir;
    const std::string m_portPath = m_dir.file("ttyKora1");
    const testsupport::CScopedEnvironment m_ports{portVariables(m_dir.path(), m_portPath)};
    platform::CVirtualClock m_clock{100000};
    platform::CMemoryFarEnd m_far{m_clock, m_portPath};
    testsupport::CBoxRecorder m_documentBoxes;
    CTarnelDoc m_doc{m_documentBoxes.reporter()};
    CRecordingForm m_form{m_clock, m_doc};
    std::vector<int> m_found{1};
    int m_scans = 0;
    InstanceLockResult m_lockResult = InstanceLockResult::Acquired;
    std::string m_lockName;
    bool m_lockReleased = false;
    bool m_answers = true;  // the far end answers the wake-up
    bool m_answered = false;
    std::size_t m_received = 0;
    std::function<void()> m_onSleep;
    std::thread::id m_host = std::this_thread::get_id();
    std::unique_ptr<CTarnelView> m_view;  // last: goes before the line and the clock
};

// A whole path as the file tooltip shows it: with the system's separators.
std::string asShown(const std::string& path)
{
    return platform::utf8FromPath(platform::pathFromUtf8(path).make_preferred());
}

TEST_F(TarnelView, FirstInitialUpdateFillsTheFormScansOnceAndTakesTheLock)
{
    m_found = {2, 10};
    const std::string path = openFirmware(1, "a.moc.mot");
    makeView();
    // Before the first initial update the display is not reset.
    m_view->resetDisplay();
    EXPECT_TRUE(m_form.m_steps.empty());

    m_view->OnInitialUpdate();
    // COM2 came first, COM10 then took index 0: the entry at the remembered
    // index is COM10, and that is the port chosen and stored.
    EXPECT_EQ(m_form.m_steps,
              (Steps({"file a.moc.mot", "file tooltip " + asShown(path), "background",
                      "load Connect connect.gif", "log animation\tconnect.gif\t4",
                      "load Disconnect disconnect.gif", "log animation\tdisconnect.gif\t4",
                      "add COM2=2 at 0", "add COM10=10 at 0", "select 0",
                      "port tooltip device of COM10"})));
    EXPECT_EQ(m_view->m_portText, "COM10");
    EXPECT_EQ(m_doc.m_port, "COM10");
    EXPECT_EQ(m_lockName, "tarnel.exe");
    EXPECT_TRUE(m_form.m_boxes.empty());
    EXPECT_TRUE(m_view->m_initialized);
    EXPECT_EQ(*m_view->m_ports, (std::vector<int>{2, 10, -1}));

    // Every later file opening: name, look, animations and reset again; the
    // ports are not scanned again and the lock stays.
    m_form.m_steps.clear();
    openFirmware(1, "b.mot");
    m_view->OnInitialUpdate();
    EXPECT_EQ(m_form.m_steps,
              Steps({"file b.mot", "file tooltip " + asShown(m_dir.file("b.mot")), "background",
                     "load Connect connect.gif", "log animation\tconnect.gif\t4",
                     "load Disconnect disconnect.gif", "log animation\tdisconnect.gif\t4"}) +
                  kResetDisplay);
    EXPECT_EQ(m_scans, 1);
    EXPECT_FALSE(m_lockReleased);
}

TEST_F(TarnelView, WithoutAPortTheBoxStaysEmptyUploadStaysOffAndTheScanIsRepeated)
{
    m_found = {};
    openFirmware(1);
    makeView();
    m_view->OnInitialUpdate();
    EXPECT_EQ(m_form.m_steps.back(), "port tooltip no port");
    EXPECT_EQ(m_form.portCount(), 0);
    EXPECT_EQ(m_view->m_portText, "COM");
    EXPECT_EQ(m_doc.m_port, "");
    EXPECT_FALSE(m_view->uploadEnabled());
    EXPECT_TRUE(m_view->fileOpenEnabled());
    m_view->OnInitialUpdate();
    EXPECT_EQ(m_scans, 2);
}

TEST_F(TarnelView, FileNameIsThePartAfterTheLastSlashAndItsTooltipTheWholePath)
{
    makeView();
    m_view->OnInitialUpdate();
    // No file yet: an empty name, no tooltip, Upload off.
    EXPECT_EQ(m_form.m_steps[0], "file ");
    EXPECT_EQ(m_form.m_steps[1], "file tooltip ");
    EXPECT_FALSE(m_view->uploadEnabled());

    const std::string before = std::filesystem::current_path().string();
    std::filesystem::current_path(m_dir.path());
    openFirmware(1, "a-rather-long-firmware-name.mot");
    m_doc.SetPathName("a-rather-long-firmware-name.mot");
    m_form.m_steps.clear();
    m_view->OnInitialUpdate();
    std::filesystem::current_path(before);
    EXPECT_EQ(m_form.m_steps[0], "file a-rather-long-firmware-name.mot");
    // The system's own separators (Windows: backslashes).
    const std::string whole = std::filesystem::path(m_dir.file("a-rather-long-firmware-name.mot"))
                                  .make_preferred()
                                  .string();
    EXPECT_EQ(m_form.m_steps[1], "file tooltip " + whole);
    EXPECT_EQ(m_view->m_fileName, "a-rather-long-firmware-name.mot");
}

// A folder and a file whose names are not ASCII: the tooltip is the whole
// path in UTF-8, as the form shows every text.
TEST_F(TarnelView, FileTooltipKeepsNamesThatAreNotAscii)
{
    std::filesystem::create_directory(platform::pathFromUtf8(m_dir.file("Prüfstand")));
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(m_dir.path());
    openFirmware(1, "Prüfstand/fw-Ω.mot");
    m_doc.SetPathName("Prüfstand/fw-Ω.mot");
    makeView();
    m_view->OnInitialUpdate();
    std::filesystem::current_path(before);
    EXPECT_EQ(m_form.m_steps[0], "file fw-Ω.mot");
    const std::string whole = platform::utf8FromPath(
        platform::pathFromUtf8(m_dir.file("Prüfstand/fw-Ω.mot")).make_preferred());
    EXPECT_EQ(m_form.m_steps[1], "file tooltip " + whole);
}

// A whole path written with "/" (as typed, or handed over by another
// program) shows the system's own separators: backslashes on Windows.
TEST_F(TarnelView, FileTooltipShowsTheSystemsSeparators)
{
    std::string typed = m_dir.file("fw.mot");
    std::replace(typed.begin(), typed.end(), '\\', '/');
    openFirmware(1, "fw.mot");
    m_doc.SetPathName(typed);
    makeView();
    m_view->OnInitialUpdate();
    EXPECT_EQ(m_form.m_steps[1], "file tooltip " + asShown(m_dir.file("fw.mot")));
}

struct LockCase {
    const char* name;
    InstanceLockResult result;
    platform::Answer answer;
    std::vector<std::string> boxes;
    bool closes;
};
void PrintTo(const LockCase& c, std::ostream* os)
{
    *os << c.name;
}

class InstanceLock : public TarnelView, public ::testing::WithParamInterface<LockCase> {};

TEST_P(InstanceLock, SecondInstanceOrMissingLockIsToldAndCancelEndsTheTool)
{
    const LockCase& c = GetParam();
    m_lockResult = c.result;
    m_form.m_answers = {c.answer};
    makeView();
    m_view->OnInitialUpdate();
    EXPECT_EQ(boxTexts(), c.boxes);
    for (const Box& box : m_form.m_boxes) {
        EXPECT_EQ(box.caption, "Tarnel error");
        EXPECT_EQ(box.style, platform::kErrorOkCancelBox);
    }
    EXPECT_EQ(m_form.m_steps.back() == "close", c.closes);
    EXPECT_TRUE(m_view->m_initialized);
    if (c.closes) {
        // Cancel released everything: programmer, port list, lock.
        EXPECT_EQ(m_view->m_programmer, nullptr);
        EXPECT_EQ(m_view->m_ports, nullptr);
        EXPECT_EQ(m_view->m_instanceMutex, nullptr);
        EXPECT_EQ(m_view->m_cancelled, 1);
        EXPECT_EQ(m_lockReleased, c.result == InstanceLockResult::AlreadyHeld);
    } else {
        EXPECT_NE(m_view->m_programmer, nullptr);
        EXPECT_EQ(m_view->m_cancelled, 0);
        EXPECT_FALSE(m_lockReleased);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InstanceLock,
    ::testing::Values(
        LockCase{"Alone", InstanceLockResult::Acquired, platform::Answer::Ok, {}, false},
        LockCase{"SecondOk",
                 InstanceLockResult::AlreadyHeld,
                 platform::Answer::Ok,
                 {"Program is already running."},
                 false},
        LockCase{"SecondCancel",
                 InstanceLockResult::AlreadyHeld,
                 platform::Answer::Cancel,
                 {"Program is already running."},
                 true},
        LockCase{"NoLockOk",
                 InstanceLockResult::Failed,
                 platform::Answer::Ok,
                 {"Could not seize resources."},
                 false},
        LockCase{"NoLockCancel",
                 InstanceLockResult::Failed,
                 platform::Answer::Cancel,
                 {"Could not seize resources."},
                 true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TarnelView, PortChoiceIsStoredAtOnceWithItsTooltip)
{
    m_found = {2, 10};
    openFirmware(1);
    makeView();
    m_view->OnInitialUpdate();
    m_form.m_steps.clear();
    m_form.selectPort(1);
    m_form.m_steps.clear();
    m_view->OnSelchangePort();
    EXPECT_EQ(m_view->m_portText, "COM2");
    EXPECT_EQ(m_doc.m_port, "COM2");
    EXPECT_EQ(m_form.m_steps, Steps({"port tooltip device of COM2"}));
}

TEST_F(TarnelView, CompleteRunShowsEveryStepInOrderAndSweepsOnTheClock)
{
    startWithFirmware(2);
    // An Upload during the sweep (the window's clock dispatches events in
    // its pauses) does nothing at all.
    std::size_t stepsAtSweep = 0;
    bool triedInSweep = false;
    m_onSleep = [&] {
        if (m_form.sweeping() && !triedInSweep) {
            triedInSweep = true;
            stepsAtSweep = m_form.m_steps.size();
            m_view->OnUpload();
            EXPECT_EQ(m_form.m_steps.size(), stepsAtSweep);
            EXPECT_FALSE(m_view->uploadEnabled());
            EXPECT_FALSE(m_view->fileOpenEnabled());
        }
    };

    m_view->OnUpload();

    Steps sweep = {"stop Connect", "hide ConnectAnimation", "font", "pos 0", "range 0..10"};
    for (int i = 1; i <= 10; ++i) {
        sweep.push_back("pos " + std::to_string(i));
    }
    EXPECT_EQ(m_form.m_steps,
              runStarted() +
                  Steps({"pos " + std::to_string(kPageProgress),
                         "pos " + std::to_string(2 * kPageProgress), "log line\tbefore close\t9600",
                         "log line\tafter close\tclosed"}) +
                  sweep +
                  Steps({"busy off", "start Disconnect", "show DisconnectAnimation",
                         "show DoneText", "log run\tdone", "finished"}));
    EXPECT_TRUE(m_form.m_boxes.empty());
    EXPECT_TRUE(triedInSweep);

    // The sweep's ten steps come 100 ms apart on the clock.
    const auto first = std::find(m_form.m_steps.begin(), m_form.m_steps.end(), "pos 1");
    ASSERT_NE(first, m_form.m_steps.end());
    std::size_t at = static_cast<std::size_t>(first - m_form.m_steps.begin());
    const std::uint32_t sweepStart = m_form.m_times[at - 1];
    for (int i = 0; i < 10; ++i, ++at) {
        EXPECT_EQ(m_form.m_times[at] - sweepStart, 100u * (i + 1)) << m_form.m_steps[at];
    }

    // The line: every byte of the upload, 19200 then 9600, closed.
    EXPECT_EQ(received(), kConnectBytes + 2 * kPageBytes + kFinishBytes);
    ASSERT_EQ(m_far.settingsApplied().size(), 2u);
    EXPECT_EQ(m_far.settingsApplied()[0].baudRate, 19200u);
    EXPECT_EQ(m_far.settingsApplied()[1].baudRate, 9600u);
    EXPECT_FALSE(m_far.deviceOpen());
    EXPECT_GT(m_form.m_pumps, 0);

    EXPECT_EQ(m_view->m_cancelled, 0);
    EXPECT_FALSE(m_doc.m_busy);
    EXPECT_FALSE(m_view->isRunning());
    EXPECT_TRUE(m_view->uploadEnabled());

    // The next run starts by hiding what the last one showed.
    m_answered = false;
    m_form.m_steps.clear();
    m_view->resetDisplay();
    EXPECT_EQ(m_form.m_steps, kResetDisplay);
}

// The errors of a run, each in the OK/Cancel box, every box answered OK.
struct ErrorCase {
    const char* name;
    bool answers;             // the far end answers the wake-up
    bool stubbornPort;        // opens, but reports the open and the set-up failed
    bool refuseOpen;          // no device behind the name
    std::size_t hangUpAfter;  // the line goes after these bytes (0: it stays)
    int pagesShown;           // progress steps before the error
    std::vector<std::string> boxes;
    std::vector<std::string> details;  // a part of each box's detail
    bool portStaysOpen;
};
void PrintTo(const ErrorCase& c, std::ostream* os)
{
    *os << c.name;
}

class FailedRun : public TarnelView, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(FailedRun, IsShownInTurnAndAnErrorOfTheTransferLatchesTheView)
{
    const ErrorCase& c = GetParam();
    m_answers = c.answers;
    if (c.refuseOpen) {
        m_far.refuseOpen("No such file or directory");
    }
    if (c.hangUpAfter > 0) {
        m_far.hangUpAfter(c.hangUpAfter);
    }
    startWithFirmware(2,
                      c.stubbornPort ? std::make_unique<CStubbornPort>(m_far.makePort()) : nullptr);
    m_view->OnUpload();

    Steps middle;
    for (int i = 1; i <= c.pagesShown; ++i) {
        middle.push_back("pos " + std::to_string(i * kPageProgress));
    }
    for (const std::string& text : c.boxes) {
        middle.push_back("box " + text);
    }
    EXPECT_EQ(m_form.m_steps, runStarted() + middle + kRunEnded);
    ASSERT_EQ(m_form.m_boxes.size(), c.details.size());
    for (std::size_t i = 0; i < c.details.size(); ++i) {
        EXPECT_EQ(m_form.m_boxes[i].caption, "Tarnel error");
        EXPECT_EQ(m_form.m_boxes[i].style, platform::kErrorOkCancelBox);
        EXPECT_THAT(m_form.m_boxes[i].detail, HasSubstr(c.details[i])) << c.boxes[i];
    }
    EXPECT_EQ(m_view->m_cancelled, 1);
    EXPECT_FALSE(m_doc.m_busy);
    // After a failed transfer the port stays open, its reader stopped, until
    // the view shuts the programmer down.
    EXPECT_EQ(m_far.deviceOpen(), c.portStaysOpen);
    m_view->OnClose();
    EXPECT_FALSE(m_far.deviceOpen());
}

INSTANTIATE_TEST_SUITE_P(Cases, FailedRun,
                         ::testing::Values(
                             // The set-up fails on the port that never opened, and so does the
                             // transfer's first byte; each box tells its own step.
                             ErrorCase{"PortNotThere",
                                       true,
                                       false,
                                       true,
                                       0,
                                       0,
                                       {"Could not open port.", "Could not set port timeout.",
                                        "Bytes written inconsistent with desired write."},
                                       {"ttyKora1: No such file or directory",
                                        "ttyKora1: set line: the port is not open",
                                        "ttyKora1: write: the port is not open"},
                                       false},
                             // OK goes on with what the link can still do: here, a silent
                             // instrument on a port that opened after all.
                             ErrorCase{"OpenAndSetUpFailedThenNoAnswer",
                                       false,
                                       true,
                                       false,
                                       0,
                                       0,
                                       {"Could not open port.", "Could not set port timeout.",
                                        "Could not connect to device."},
                                       {"could not set the buffer sizes",
                                        "refused the line settings", "0xB0"},
                                       true},
                             ErrorCase{"NoAnswer",
                                       false,
                                       false,
                                       false,
                                       0,
                                       0,
                                       {"Could not connect to device."},
                                       {"0xB0"},
                                       true},
                             ErrorCase{"LineGoneInTheSecondPage",
                                       true,
                                       false,
                                       false,
                                       kConnectBytes + kPageBytes + 10,
                                       1,
                                       {"Bytes written inconsistent with desired write."},
                                       {"wrote 10 of 259 packet bytes for page 0x0101"},
                                       true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The window's pump held for 2 s in the pause after the first packet (a
// menu, the window moved): the box says so with the pause's detail, the page
// counts, nothing more goes out and no "Done" is shown.
TEST_F(TarnelView, HeldUpRunIsShownAndNeverDone)
{
    startWithFirmware(2);
    bool held = false;
    m_onSleep = [&] {
        if (!held && received() >= kConnectBytes + kPageBytes - 1) {
            held = true;
            m_clock.advance(2000);
        }
    };
    m_view->OnUpload();
    EXPECT_TRUE(held);
    EXPECT_EQ(m_form.m_steps, runStarted() +
                                  Steps({"pos " + std::to_string(kPageProgress),
                                         "box The transfer was held up: upload again."}) +
                                  kRunEnded);
    ASSERT_EQ(m_form.m_boxes.size(), 1u);
    EXPECT_THAT(m_form.m_boxes[0].detail,
                HasSubstr("the 140 ms pause after the packet of page 0x0100 lasted"));
    EXPECT_EQ(m_view->m_cancelled, 1);
    EXPECT_EQ(received(), kConnectBytes + kPageBytes - 1);
}

TEST_F(TarnelView, LatchedViewOnlyShowsAndHidesTheConnectAnimation)
{
    m_answers = false;
    startWithFirmware(1);
    m_view->OnUpload();
    ASSERT_EQ(boxTexts(), std::vector<std::string>{"Could not connect to device."});
    ASSERT_EQ(m_view->m_cancelled, 1);
    const std::size_t sent = received();
    m_form.m_steps.clear();

    m_answers = true;
    m_view->OnUpload();
    // No progress reset, no port, no box.
    EXPECT_EQ(m_form.m_steps,
              kResetDisplay +
                  Steps({"busy on", "show ConnectAnimation", "start Connect", "log run\tstarted"}) +
                  kRunEnded);
    EXPECT_EQ(m_form.m_boxes.size(), 1u);
    EXPECT_EQ(received(), sent);
}

struct CancelCase {
    const char* name;
    bool refuseOpen;
    bool answers;
    std::string box;
};
void PrintTo(const CancelCase& c, std::ostream* os)
{
    *os << c.name;
}

class CancelInErrorBox : public TarnelView, public ::testing::WithParamInterface<CancelCase> {};

TEST_P(CancelInErrorBox, EndsTheToolReleasesEverythingAndShowsNoFurtherBox)
{
    const CancelCase& c = GetParam();
    if (c.refuseOpen) {
        m_far.refuseOpen("No such file or directory");
    }
    m_answers = c.answers;
    startWithFirmware(1);
    m_form.m_answers = {platform::Answer::Cancel};
    m_view->OnUpload();
    EXPECT_EQ(m_form.m_steps, runStarted() + Steps({"box " + c.box, "close"}) + kRunEnded);
    EXPECT_EQ(m_view->m_cancelled, 1);
    EXPECT_EQ(m_view->m_programmer, nullptr);
    EXPECT_EQ(m_view->m_ports, nullptr);
    EXPECT_EQ(m_view->m_instanceMutex, nullptr);
    EXPECT_TRUE(m_lockReleased);
    EXPECT_FALSE(m_far.deviceOpen());
    EXPECT_FALSE(m_view->isRunning());
    // Nothing is left to do: a later run only shows and hides.
    m_form.m_steps.clear();
    m_view->OnUpload();
    EXPECT_EQ(m_form.m_steps,
              kResetDisplay +
                  Steps({"busy on", "show ConnectAnimation", "start Connect", "log run\tstarted"}) +
                  kRunEnded);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CancelInErrorBox,
    ::testing::Values(CancelCase{"AtTheOpen", true, true, "Could not open port."},
                      // The run still holds the programmer when the box is
                      // answered: it is shut down at once and freed after.
                      CancelCase{"AtTheConnect", false, false, "Could not connect to device."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TarnelView, FileWithoutPagesIsReportedWithoutTouchingThePort)
{
    openFile("header-only.mot", "S00600004844521B\r\nS9030000FC\r\n");
    makeView();
    m_view->OnInitialUpdate();
    m_form.m_steps.clear();
    m_view->OnUpload();
    EXPECT_EQ(m_form.m_steps,
              runStarted() + Steps({"box No firmware pages to upload."}) + kRunEnded);
    ASSERT_EQ(m_form.m_boxes.size(), 1u);
    EXPECT_EQ(m_form.m_boxes[0].detail, "");
    EXPECT_EQ(m_far.dtrRaises(), 0u);
    EXPECT_TRUE(m_far.settingsApplied().empty());
    // Not latched: the next file can be sent.
    EXPECT_EQ(m_view->m_cancelled, 0);
    EXPECT_TRUE(m_view->uploadEnabled());

    openFirmware(1);
    m_view->OnInitialUpdate();
    m_form.m_steps.clear();
    m_view->OnUpload();
    EXPECT_EQ(m_form.m_steps.back(), "finished");
    EXPECT_NE(std::find(m_form.m_steps.begin(), m_form.m_steps.end(), "show DoneText"),
              m_form.m_steps.end());
}

TEST_F(TarnelView, CloseDuringTheRunStopsItsStepsAndClosesThePort)
{
    startWithFirmware(3);
    bool closed = false;
    m_form.m_onPump = [&] {
        if (!closed && m_form.progressPosition() >= kPageProgress) {
            closed = true;
            // What the frame does on a close that comes during the run.
            m_view->OnClose();
        }
    };
    m_view->OnUpload();
    ASSERT_TRUE(closed);
    // The page whose packet was on its way counts for nothing more.
    EXPECT_EQ(m_form.m_steps,
              runStarted() + Steps({"pos " + std::to_string(kPageProgress)}) + kRunEnded);
    EXPECT_TRUE(m_form.m_boxes.empty());
    EXPECT_FALSE(m_far.deviceOpen());
    // The second page's packet went out, its end command did not.
    EXPECT_EQ(received(), kConnectBytes + kPageBytes + kPageBytes - 1);
    EXPECT_FALSE(m_view->isRunning());
}

TEST_F(TarnelView, OpenAndUploadAreOffWhileARunIsOnAndAnUploadThenOnlyResetsTheForm)
{
    startWithFirmware(2);
    EXPECT_TRUE(m_view->uploadEnabled());
    EXPECT_TRUE(m_view->fileOpenEnabled());
    int checks = 0;
    bool uploadedDuringRun = false;
    Steps nested;
    m_form.m_onPump = [&] {
        ++checks;
        EXPECT_FALSE(m_view->uploadEnabled());
        EXPECT_FALSE(m_view->fileOpenEnabled());
        EXPECT_TRUE(m_view->isRunning());
        if (!uploadedDuringRun && m_form.progressPosition() == kPageProgress) {
            // Upload reaching the view during the run (a toolbar button the
            // update handlers did not catch): display and bar reset, no run.
            uploadedDuringRun = true;
            const std::size_t before = m_form.m_steps.size();
            m_view->OnUpload();
            nested.assign(m_form.m_steps.begin() + static_cast<long>(before), m_form.m_steps.end());
        }
    };
    m_view->OnUpload();
    EXPECT_GT(checks, 0);
    ASSERT_TRUE(uploadedDuringRun);
    EXPECT_EQ(nested, kResetDisplay +
                          Steps({"range 0.." + std::to_string(m_doc.m_fileLength / 2), "pos 0"}));
    EXPECT_TRUE(m_form.m_boxes.empty());
    EXPECT_EQ(m_form.m_steps.back(), "finished");
    EXPECT_EQ(std::count(m_form.m_steps.begin(), m_form.m_steps.end(), "finished"), 1);
    EXPECT_TRUE(m_view->uploadEnabled());
    EXPECT_TRUE(m_view->fileOpenEnabled());
}

TEST_F(TarnelView, ErrorBoxShowsTheMessageOfItsIdOrTimeoutError)
{
    makeView();
    const std::pair<int, const char*> cases[] = {
        {103, "Could not connect to device."},
        {112, "Bytes written inconsistent with desired write."},
        {0, "Timeout error"},
        {4711, "Timeout error"},
    };
    for (const auto& [id, text] : cases) {
        m_form.m_boxes.clear();
        EXPECT_EQ(m_view->reportError(id, "the detail"), 0);
        ASSERT_EQ(m_form.m_boxes.size(), 1u);
        EXPECT_EQ(m_form.m_boxes[0].text, text) << id;
        EXPECT_EQ(m_form.m_boxes[0].caption, "Tarnel error");
        EXPECT_EQ(m_form.m_boxes[0].detail, "the detail");
    }
    EXPECT_NE(m_view->m_programmer, nullptr);
    EXPECT_EQ(m_view->m_cancelled, 0);
}

}  // namespace

// The inotify watch of a folder of port links, on folders of the test's own:
// links there at the start, links made and removed, udev's temporary names,
// and a folder that goes with its last link and comes back with the next.
#include <filesystem>

#include <gtest/gtest.h>

#include "cli/station/PortWatcher.h"
#include "tests/support/Files.h"

using cli::PortChange;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// "+name" for a link that came, "-name" for one that went.
std::vector<std::string> changesOf(cli::IPortWatcher& watcher, std::size_t expected)
{
    std::vector<std::string> seen;
    for (int i = 0; i < 50 && seen.size() < expected; ++i) {
        for (const PortChange& change : watcher.wait(100ms)) {
            seen.push_back((change.present ? "+" : "-") + change.name);
        }
    }
    // Nothing more: inotify queues an event within the call that makes it,
    // so all that the test has made is queued by now.
    for (const PortChange& change : watcher.wait(0ms)) {
        seen.push_back((change.present ? "+" : "-") + change.name);
    }
    return seen;
}

class PortWatcher : public ::testing::Test {
protected:
    void link(const std::string& name) { fs::create_symlink("/dev/null", m_byId / name); }

    testsupport::TempDir m_dir;
    fs::path m_byId = fs::path(m_dir.path()) / "serial" / "by-id";
};

TEST_F(PortWatcher, TellsTheLinksThereAndEveryOneMadeOrRemoved)
{
    fs::create_directories(m_byId);
    link("usb-A");
    link("usb-B");
    auto watcher = cli::makePortWatcher(m_byId.string());
    auto initial = changesOf(*watcher, 2);
    std::sort(initial.begin(), initial.end());
    EXPECT_EQ(initial, (std::vector<std::string>{"+usb-A", "+usb-B"}));

    link("usb-C");
    fs::remove(m_byId / "usb-A");
    EXPECT_EQ(changesOf(*watcher, 2), (std::vector<std::string>{"+usb-C", "-usb-A"}));

    // udev makes a link under a temporary name and renames it.
    link(".#usb-D");
    fs::rename(m_byId / ".#usb-D", m_byId / "usb-D");
    fs::rename(m_byId / "usb-B", m_dir.file("elsewhere"));
    EXPECT_EQ(changesOf(*watcher, 2), (std::vector<std::string>{"+usb-D", "-usb-B"}));
}

// ln -sf makes its new link under a temporary name and renames it over the
// old one; names with a dot in front are never ports. A link made and gone
// again before the watcher looks is not told; one that went and came back
// is (an instrument plugged in again).
TEST_F(PortWatcher, TellsNothingOfLinksMadeAndGoneUnseen)
{
    fs::create_directories(m_byId);
    link("usb-A");
    auto watcher = cli::makePortWatcher(m_byId.string());
    EXPECT_EQ(changesOf(*watcher, 1), (std::vector<std::string>{"+usb-A"}));

    link("CuXw3Lk9");
    fs::rename(m_byId / "CuXw3Lk9", m_byId / "usb-A");
    link(".tmp.usb-B");
    link("usb-C");
    fs::remove(m_byId / "usb-C");
    link("usb-D");
    fs::remove(m_byId / "usb-A");
    link("usb-A");
    EXPECT_EQ(changesOf(*watcher, 3), (std::vector<std::string>{"+usb-D", "-usb-A", "+usb-A"}));
}

// udev removes serial/by-id with the last adapter and makes it again with
// the next; the watch follows, also from a folder that is not there yet.
TEST_F(PortWatcher, FollowsTheFolderAsItGoesAndComesBack)
{
    auto watcher = cli::makePortWatcher(m_byId.string());
    EXPECT_TRUE(changesOf(*watcher, 0).empty());

    fs::create_directories(m_byId);
    link("usb-A");
    EXPECT_EQ(changesOf(*watcher, 1), (std::vector<std::string>{"+usb-A"}));

    fs::remove_all(fs::path(m_dir.path()) / "serial");
    EXPECT_EQ(changesOf(*watcher, 1), (std::vector<std::string>{"-usb-A"}));

    fs::create_directories(m_byId);
    link("usb-B");
    EXPECT_EQ(changesOf(*watcher, 1), (std::vector<std::string>{"+usb-B"}));
}

TEST_F(PortWatcher, WakeEndsAWaitAtOnce)
{
    fs::create_directories(m_byId);
    auto watcher = cli::makePortWatcher(m_byId.string());
    changesOf(*watcher, 0);
    watcher->wake();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(watcher->wait(20s).empty());
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
}

}  // namespace

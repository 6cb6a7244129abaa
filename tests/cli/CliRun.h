#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/Files.h"
#include "tests/support/Process.h"

// Running the built tarnel-cli and tarnel-sim as a user would.
namespace clitest {

std::string cliPath();
std::string simPath();
std::string exampleMot();

// tarnel-sim with the given fault options, its port known and its report
// going to a file of its own.
struct SimProcess {
    std::unique_ptr<testsupport::TempDir> dir;  // holds the report; declared first, removed last
    std::unique_ptr<testsupport::CProcess> process;
    std::string port;
    std::string reportPath;

    // Waits for the session to end; the report it wrote.
    nlohmann::json report(std::chrono::milliseconds limit = std::chrono::seconds(10));
};
SimProcess startSim(const std::vector<std::string>& options = {});

// tarnel-cli with the arguments, to its end (killed at the limit).
testsupport::ProgramRun runCli(const std::vector<std::string>& args,
                               const std::map<std::string, std::string>& env = {},
                               std::chrono::milliseconds limit = std::chrono::seconds(60));

// The events of `upload --json`, one per line.
std::vector<nlohmann::json> events(const std::string& out);
std::vector<nlohmann::json> eventsOf(const std::vector<nlohmann::json>& all,
                                     const std::string& type, const std::string& port = {});

// (page, data) of every page as `tarnel-cli image --json` gives them.
std::vector<std::pair<int, std::string>> imagePages(const std::string& file);
std::vector<std::pair<int, std::string>> receivedPages(const nlohmann::json& report);

}  // namespace clitest

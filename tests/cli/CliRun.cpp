#include "tests/cli/CliRun.h"

#include <sstream>
#include <stdexcept>

namespace clitest {

std::string cliPath()
{
    return TARNEL_CLI_PATH;
}

std::string simPath()
{
    return TARNEL_SIM_PATH;
}

std::string exampleMot()
{
    return TARNEL_EXAMPLES_DIR "/example.mot";
}

SimProcess startSim(const std::vector<std::string>& options)
{
    SimProcess sim;
    sim.dir = std::make_unique<testsupport::TempDir>();
    sim.reportPath = sim.dir->file("sim.json");
    std::vector<std::string> argv{simPath(), "--out", sim.reportPath};
    argv.insert(argv.end(), options.begin(), options.end());
    sim.process = std::make_unique<testsupport::CProcess>(argv);
    auto line = sim.process->firstLine(std::chrono::seconds(10));
    if (!line) {
        throw std::runtime_error("tarnel-sim printed no port: " + sim.process->err());
    }
    sim.port = *line;
    return sim;
}

nlohmann::json SimProcess::report(std::chrono::milliseconds limit)
{
    if (!process->wait(limit)) {
        process->terminate();  // the session did not end by itself: ask for the report
        process->wait(std::chrono::seconds(5));
    }
    std::string text = testsupport::readFile(reportPath);
    if (text.empty()) {
        throw std::runtime_error("tarnel-sim wrote no report: " + process->err());
    }
    return nlohmann::json::parse(text);
}

testsupport::ProgramRun runCli(const std::vector<std::string>& args,
                               const std::map<std::string, std::string>& env,
                               std::chrono::milliseconds limit)
{
    std::vector<std::string> argv{cliPath()};
    argv.insert(argv.end(), args.begin(), args.end());
    return testsupport::runProgram(argv, env, limit);
}

std::vector<nlohmann::json> events(const std::string& out)
{
    std::vector<nlohmann::json> all;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        all.push_back(nlohmann::json::parse(line));  // every line must be one JSON object
    }
    return all;
}

std::vector<nlohmann::json> eventsOf(const std::vector<nlohmann::json>& all,
                                     const std::string& type, const std::string& port)
{
    std::vector<nlohmann::json> found;
    for (const auto& e : all) {
        if (e.value("event", "") == type && (port.empty() || e.value("port", "") == port)) {
            found.push_back(e);
        }
    }
    return found;
}

std::vector<std::pair<int, std::string>> imagePages(const std::string& file)
{
    const testsupport::ProgramRun image = runCli({"image", "--json", file});
    if (image.exitCode != 0) {
        throw std::runtime_error("tarnel-cli image failed: " + image.err);
    }
    return receivedPages(nlohmann::json::parse(image.out));
}

std::vector<std::pair<int, std::string>> receivedPages(const nlohmann::json& report)
{
    std::vector<std::pair<int, std::string>> pages;
    for (const auto& p : report["pages"]) {
        pages.emplace_back(p["page"].get<int>(), p["data"].get<std::string>());
    }
    return pages;
}

}  // namespace clitest

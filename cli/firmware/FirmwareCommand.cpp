#include "cli/firmware/FirmwareCommand.h"

#include <iostream>
#include <memory>
#include <string>
#include <utility>

#include "cli/JsonText.h"

namespace cli {

void addFirmwareCommand(CLI::App& app, std::vector<CliCommand>& commands, const char* name,
                        const char* description, FirmwareView view)
{
    struct Options {
        std::string file;
        bool json = false;
    };
    auto options = std::make_shared<Options>();
    CLI::App* sub = app.add_subcommand(name, description);
    sub->add_option("FILE", options->file, "firmware file")->required();
    sub->add_flag("--json", options->json, "print one JSON object");
    commands.push_back({sub, [options, view = std::move(view)]() {
                            const FirmwareSummary summary = readFirmware(options->file);
                            if (options->json) {
                                std::cout << jsonText(view.json(summary), view.jsonIndent) << '\n';
                            } else if (summary.ok()) {
                                view.text(summary);
                            }
                            if (!summary.ok()) {
                                std::cerr << "tarnel-cli: " << errorLine(summary) << '\n';
                                return static_cast<int>(EXIT_FILE_ERROR);
                            }
                            return static_cast<int>(EXIT_DONE);
                        }});
}

}  // namespace cli

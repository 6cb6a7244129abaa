#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

#include "cli/Commands.h"
#include "cli/SystemSetup.h"
#include "cli/ToolVersion.h"

using cli::addCipherCommands;
using cli::addImageCommand;
using cli::addInfoCommand;
using cli::addPortsCommand;
using cli::addStationCommand;
using cli::addUploadCommand;
using cli::CliCommand;
using cli::CSystemSetup;
using cli::EXIT_USAGE;

int main(int argc, char** argv)
{
    const CSystemSetup system;
    std::vector<std::string> words = system.arguments(argc, argv);
    std::vector<char*> arguments;
    for (std::string& word : words) {
        arguments.push_back(word.data());
    }
    argc = static_cast<int>(arguments.size());
    argv = arguments.data();
    // Named, not taken from argv[0]: the usage lines say "tarnel-cli" however
    // it was started, also before the command line has been parsed.
    CLI::App app{"tarnel-cli: inspect Kora firmware files and upload them to instruments",
                 "tarnel-cli"};
    // Options are "-x" and "--name" on every system: CLI11's Windows style
    // would take a path that begins with "/" for an option.
    app.allow_windows_style_options(false);
    app.require_subcommand(1);
    app.set_version_flag("--version", cli::kToolVersion);

    std::vector<CliCommand> commands;
    addInfoCommand(app, commands);
    addImageCommand(app, commands);
    addUploadCommand(app, commands);
    addPortsCommand(app, commands);
    addCipherCommands(app, commands);
    addStationCommand(app, commands);

    // The first word that is no option names the subcommand; CLI11 would
    // only say that one is required.
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if (word.empty() || word[0] == '-') {
            continue;
        }
        const bool known = std::any_of(commands.begin(), commands.end(), [&](const CliCommand& c) {
            return c.sub->get_name() == word;
        });
        if (!known) {
            std::cerr << "tarnel-cli: unknown command '" << word << "'\n" << app.help();
            return EXIT_USAGE;
        }
        break;
    }

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        app.exit(e);
        std::cerr << app.help();
        return EXIT_USAGE;
    }

    for (const auto& command : commands) {
        if (command.sub->parsed()) {
            return command.run();
        }
    }
    std::cerr << app.help();
    return EXIT_USAGE;
}

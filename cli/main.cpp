#include <iostream>

#include "cli/Commands.h"

int main(int argc, char** argv)
{
    CLI::App app{"tarnel-cli: inspect Kora firmware files and upload them to instruments"};
    app.require_subcommand(1);
    app.set_version_flag("--version", "tarnel-cli 1.2 (Kora Tarnel 1.0.0.1)");

    std::vector<CliCommand> commands;
    addInfoCommand(app, commands);
    addImageCommand(app, commands);
    addUploadCommand(app, commands);
    addPortsCommand(app, commands);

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

#include "cli/Commands.h"

// Placeholder until the command is built.
void addPortsCommand(CLI::App&, std::vector<CliCommand>&) {}

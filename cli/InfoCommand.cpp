#include "cli/Commands.h"

// Placeholder until the command is built.
void addInfoCommand(CLI::App&, std::vector<CliCommand>&) {}

#include "cli/Commands.h"

// Placeholder until the command is built.
void addImageCommand(CLI::App&, std::vector<CliCommand>&) {}

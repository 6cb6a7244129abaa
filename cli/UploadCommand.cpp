#include "cli/Commands.h"

// Placeholder until the command is built.
void addUploadCommand(CLI::App&, std::vector<CliCommand>&) {}

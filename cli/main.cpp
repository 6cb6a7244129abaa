#include <CLI/CLI.hpp>

int main(int argc, char** argv)
{
    CLI::App app{"tarnel-cli: inspect Kora firmware files and upload them"};
    app.require_subcommand(1);
    CLI11_PARSE(app, argc, argv);
    return 0;
}

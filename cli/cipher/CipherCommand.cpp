#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include "cli/Commands.h"
#include "cli/ExitCode.h"
#include "cli/OutputFile.h"
#include "cli/cipher/CipherText.h"
#include "firmware/CFirmwareFile.h"
#include "firmware/CTextError.h"
#include "firmware/CVigenere.h"
#include "firmware/ReadWholeFile.h"
#include "platform/Utf8Path.h"

namespace cli {

namespace {

struct CipherOptions {
    std::string in;
    std::string out;
    bool force = false;
};

enum class Kind { Plain, Enciphered, Neither };

// As the reader tells the kinds apart: by the extension alone.
Kind kindOf(const std::string& path)
{
    try {
        return firmware::CFirmwareFile(path).isEnciphered() ? Kind::Enciphered : Kind::Plain;
    } catch (const firmware::CTextError&) {
        return Kind::Neither;
    }
}

int runCipher(const CipherOptions& options, bool encipher)
{
    const std::string head =
        std::string("tarnel-cli ") + (encipher ? "encipher" : "decipher") + ": ";
    const Kind from = encipher ? Kind::Plain : Kind::Enciphered;
    const Kind to = encipher ? Kind::Enciphered : Kind::Plain;
    if (kindOf(options.in) != from) {
        std::cerr << head << options.in << ": "
                  << (encipher ? "a plain firmware file's name ends in .mot"
                               : "an enciphered firmware file's name ends in .moc")
                  << '\n';
        return EXIT_USAGE;
    }
    if (kindOf(options.out) != to) {
        std::cerr << head << options.out << ": "
                  << (encipher ? "the enciphered file's name must end in .moc"
                               : "the plain file's name must end in .mot")
                  << " (the reader tells the kinds apart by it)\n";
        return EXIT_USAGE;
    }
    std::error_code ec;
    if (!options.force &&
        std::filesystem::symlink_status(platform::pathFromUtf8(options.out), ec).type() !=
            std::filesystem::file_type::not_found) {
        if (!ec) {
            std::cerr << head << existsText(options.out) << '\n';
            return EXIT_FILE_ERROR;
        }
    }

    std::unique_ptr<firmware::CLineList> file;
    try {
        file = firmware::readWholeFile(options.in);
    } catch (const firmware::CTextError& e) {
        std::cerr << head << options.in << ": " << e.what();
        if (!e.detail().empty()) {
            std::cerr << " (" << e.detail() << ")";
        }
        std::cerr << '\n';
        return EXIT_FILE_ERROR;
    }
    const std::string_view text(file->m_text.get(), file->m_textSize);
    if (const auto refusal = cipherRefusal(text)) {
        std::cerr << head << options.in << ':' << refusal->line << ": " << refusal->text << '\n';
        return EXIT_FILE_ERROR;
    }
    try {
        writeWholeFile(options.out, encipher ? firmware::encipherText(text) : decipherText(text),
                       options.force);
    } catch (const COutputError& e) {
        std::cerr << head << e.what() << '\n';
        return EXIT_FILE_ERROR;
    }
    return EXIT_DONE;
}

void addOne(CLI::App& app, std::vector<CliCommand>& commands, bool encipher)
{
    auto options = std::make_shared<CipherOptions>();
    CLI::App* sub =
        encipher
            ? app.add_subcommand("encipher", "Encipher a plain firmware file (.mot to .moc)")
            : app.add_subcommand("decipher", "Decipher an enciphered firmware file (.moc to .mot)");
    sub->add_option("IN", options->in,
                    encipher ? "plain firmware file (.mot)" : "enciphered firmware file (.moc)")
        ->required();
    sub->add_option("OUT", options->out,
                    encipher ? "enciphered file to write (.moc)" : "plain file to write (.mot)")
        ->required();
    sub->add_flag("--force", options->force, "replace OUT when it exists");
    sub->footer(
        "Line ends are kept, and the output reads as the input does. Refused, with the line:\n"
        "characters other than A-Z, a-z, 0-9, CR and LF; a CR without LF; an empty line or one\n"
        "shorter than 6 characters before the last line (an enciphered file's reading ends "
        "there).\n"
        "OUT is written whole or not at all. Exit codes: " +
        exitText(EXIT_DONE) + " written, " + exitText(EXIT_USAGE) + " usage error, " +
        exitText(EXIT_FILE_ERROR) + " file error.");
    commands.push_back({sub, [options, encipher] { return runCipher(*options, encipher); }});
}

}  // namespace

void addCipherCommands(CLI::App& app, std::vector<CliCommand>& commands)
{
    addOne(app, commands, true);
    addOne(app, commands, false);
}

}  // namespace cli

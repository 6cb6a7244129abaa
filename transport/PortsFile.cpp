#include "transport/PortsFile.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string_view>

#include "transport/PortNames.h"

namespace transport {
namespace {

namespace fs = std::filesystem;

std::string trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// A line without its comment: a '#' at its start or after white space
// starts one ("COM3 = ttyUSB0  # bench 2"); one inside a word is kept.
std::string withoutComment(const std::string& line)
{
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '#' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t')) {
            return line.substr(0, i);
        }
    }
    return line;
}

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

std::string portsFilePath()
{
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config) {
        return std::string(config) + "/tarnel/ports";
    }
    if (const char* home = std::getenv("HOME"); home && *home) {
        return std::string(home) + "/.config/tarnel/ports";
    }
    return {};
}

PortsFile parsePortsFile(const std::string& text, const std::string& path)
{
    PortsFile file;
    file.path = path;
    file.exists = true;
    file.text = text;
    std::map<int, int> lineOf;  // n -> line that gave it
    // A byte order mark, as some editors write, is no part of the first line.
    std::istringstream in(text.starts_with(kByteOrderMark) ? text.substr(kByteOrderMark.size())
                                                           : text);
    std::string raw;
    for (int number = 1; std::getline(in, raw); ++number) {
        const std::string line = trimmed(withoutComment(raw));
        if (line.empty()) {
            continue;
        }
        auto fail = [&](const std::string& what) {
            file.errors.push_back(path + ":" + std::to_string(number) + ": " + what);
        };
        const auto equals = line.find('=');
        if (equals == std::string::npos) {
            fail("expected 'COMn = device', found '" + line + "'");
            continue;
        }
        const std::string name = trimmed(line.substr(0, equals));
        const std::string device = trimmed(line.substr(equals + 1));
        const int n = comNameNumber(name);
        if (n == 0) {
            fail("'" + name + "' is no port name (" + comNamesText() + ")");
            continue;
        }
        if (device.empty()) {
            fail(name + " has no device after '='");
            continue;
        }
        if (comNameNumber(device) != 0 || !portNameError(device).empty()) {
            fail(name + " = " + device +
                 ": give a device (a path or a by-id name), not a port name");
            continue;
        }
        if (const auto [first, added] = lineOf.emplace(n, number); !added) {
            fail("COM" + std::to_string(n) + " is given twice (also on line " +
                 std::to_string(first->second) + ")");
            continue;
        }
        file.ports[n] = device;
    }
    if (!file.ok()) {
        file.ports.clear();
    }
    return file;
}

PortsFile readPortsFile(const std::string& path)
{
    PortsFile none;
    none.path = path;
    if (path.empty()) {
        return none;
    }
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (status.type() == fs::file_type::not_found) {
        return none;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in || ec || fs::is_directory(status)) {
        none.exists = true;
        none.errors.push_back(path + ": cannot be read" + (ec ? " (" + ec.message() + ")" : ""));
        return none;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return parsePortsFile(text.str(), path);
}

std::string portsFileText(const std::string& kept, const std::map<int, std::string>& added)
{
    std::string text =
        !kept.empty()
            ? kept
            : "# COM names fixed to devices, read by tarnel and tarnel-cli before the n-th device\n"
              "# (written by tarnel-cli ports --save). A line: COMn = device path or by-id name.\n";
    if (text.back() != '\n') {
        text += '\n';
    }
    for (const auto& [n, device] : added) {
        text += "COM" + std::to_string(n) + " = " + device + "\n";
    }
    return text;
}

bool writePortsFile(const PortsFile& file, const std::map<int, std::string>& added,
                    std::string* error)
{
    const std::string& path = file.path;
    auto failWith = [&](const std::string& what) {
        if (error) {
            *error = what;
        }
        return false;
    };
    if (path.empty()) {
        return failWith("no place for the ports file: neither XDG_CONFIG_HOME nor HOME is set");
    }
    std::error_code ec;
    const fs::path folder = fs::path(path).parent_path();
    if (!folder.empty()) {
        fs::create_directories(folder, ec);
        if (ec) {
            return failWith(folder.string() + ": cannot be made (" + ec.message() + ")");
        }
    }
    const std::string temporary = path + ".new-" + std::to_string(std::random_device{}());
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << portsFileText(file.text, added);
        out.close();
        if (!out) {
            fs::remove(temporary, ec);
            return failWith(temporary + ": cannot be written");
        }
    }
    fs::rename(temporary, path, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        return failWith(path + ": cannot be replaced (" + ec.message() + ")");
    }
    return true;
}

}  // namespace transport

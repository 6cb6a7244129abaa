#pragma once

#include <map>
#include <string>
#include <vector>

// The ports file fixes COM names to devices, so that COM3 stays one adapter
// however many others are plugged in:
//
//   # comments and blank lines are allowed
//   COM3 = /dev/serial/by-id/usb-FTDI_FT232R_A10K2B7X-if00-port0  # bench 2
//
// It is $XDG_CONFIG_HOME/tarnel/ports, or ~/.config/tarnel/ports when
// XDG_CONFIG_HOME is not set. A device is a path, or a name without folder:
// a by-id name or a serial device name (ttyUSB0). A line that is none of
// these is an error named by file and line, as is a name that is not COM1
// to COM10; a file with an error maps no name at all, since guessing past
// it could reach another instrument. A '#' at the start of a line or after
// white space starts a comment; a UTF-8 byte order mark is passed over.
namespace transport {

struct PortsFile {
    std::string path;                  // the file read
    bool exists = false;               // false: no file, so no names fixed
    std::map<int, std::string> ports;  // n of COMn -> device as written
    std::vector<std::string> errors;   // "<path>:<line>: <what is wrong>"
    std::string text;                  // as read, kept whole when entries are added

    bool ok() const { return errors.empty(); }
};

// $XDG_CONFIG_HOME/tarnel/ports (when set and not empty), else
// $HOME/.config/tarnel/ports; empty when neither variable is set.
std::string portsFilePath();

// The entries of a ports file's text; errors name `path`.
PortsFile parsePortsFile(const std::string& text, const std::string& path);

// The ports file at `path`; a missing file is no error, an unreadable one is.
PortsFile readPortsFile(const std::string& path = portsFilePath());

// The text `kept` (a ports file as read: its lines, comments and order
// stay) with a line for each entry of `added` after it; with nothing kept,
// a comment saying what wrote the file comes first.
std::string portsFileText(const std::string& kept, const std::map<int, std::string>& added);

// Writes `file`'s text with the entries of `added` to file.path (its folders
// made as needed) through a temporary file that is renamed over it, so a
// reader never sees half a file. False with the reason in `error` when it
// cannot.
bool writePortsFile(const PortsFile& file, const std::map<int, std::string>& added,
                    std::string* error);

}  // namespace transport

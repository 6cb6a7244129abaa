#pragma once

#include <string>
#include <vector>

#include "transport/ByIdNames.h"

// How the tool's port names reach Linux devices.
//
// "COMn" (n from 1) is the environment variable TARNEL_COMn when it is set
// and not empty, else the device the ports file gives it (transport/
// PortsFile.h), otherwise the n-th existing node of /dev/ttyUSB0..,
// /dev/ttyACM0.., /dev/ttyS0.. in that order (each family in numeric order),
// which can be another adapter once adapters are replugged.
// A name containing '/' is a device path and is used as it stands; a bare
// name of a serial device family (ttyUSB, ttyACM, ttyS, ttyAMA, rfcomm and
// a number) such as "ttyUSB0" means /dev/ttyUSB0; any other bare name is a
// link of /dev/serial/by-id ("usb-FTDI_FT232R_A10K2B7X-if00-port0").
//
// The device folder is /dev unless TARNEL_DEV_DIR names another: tests and
// scripts point it at a folder of their own, so that no name they resolve or
// scan can reach a real device.
//
// On Windows (win32/PortNames.cpp) "COMn" is TARNEL_COMn when set, else the
// device \\.\COMn; a name holding '\' or '/' is used as it stands; there is
// no device folder to list and no by-id name.
namespace transport {

// TARNEL_DEV_DIR when it is set and not empty, else "/dev".
std::string deviceDir();

// n of "COMn" (exactly "COM" and a decimal number >= 1), else 0.
int comNumber(const std::string& name);

// COM1 to COM10: the names the tools list and the ports file may fix.
inline constexpr int kListedComNames = 10;

// The last n of this system's COM names: kListedComNames on Linux, where a
// COM name is one of the ports file or counts the serial devices; Windows'
// own COM devices go on further.
int lastComNumber();

// The COM names of this system, for messages: "COM1 to COM10".
std::string comNamesText();

// n of one of this system's COM names in any letter case ("com3" is COM3),
// 1 to lastComNumber(); else 0.
int comNameNumber(const std::string& name);

// Why `name` can never name a port, or "" when it may be tried: an empty
// name, and one that starts with COM in any letter case (after Windows'
// device prefix \\.\) but is not COM1 to COM<lastComNumber()>: COM0,
// COM01, COM, COM1x. The ports file and every command line apply it.
std::string portNameError(const std::string& name);

// The device path of a port name, or empty with a reason in `error`.
std::string resolvePortName(const std::string& name, std::string* error = nullptr);

// Where the device of a name came from.
enum class PortSource {
    None,          // no device: the reason is in `error`
    Path,          // the name is a path
    DeviceName,    // a serial device name in the device folder ("ttyUSB0")
    ById,          // a link name of the device folder's serial/by-id
    Environment,   // TARNEL_COMn
    PortsFile,     // the ports file's line for COMn
    NthDevice,     // the n-th serial device of the device folder now
    SystemDevice,  // Windows' own device of COMn (\\.\COMn)
};

struct ResolvedPort {
    std::string path;  // empty when the name maps to no device
    PortSource source = PortSource::None;
    std::string error;  // why not, when it maps to none
};

// resolvePortName with the source of the device.
ResolvedPort resolvePort(const std::string& name);

// The serial device nodes under devDir in COM order (USB adapters, then
// USB modems / CDC-ACM, then on-board ports).
std::vector<std::string> serialDeviceNodes(const std::string& devDir = deviceDir());

// The serial/by-id name of a device (e.g. "usb-FTDI_FT232R_A1-if00-port0")
// in the device folder, or empty when there is none.
std::string serialByIdName(const std::string& path, const std::string& byIdDir = byIdFolder());

// One line of `tarnel-cli ports`.
struct PortListing {
    std::string name;  // "COM1"
    std::string path;  // empty when the name maps to no device
    bool openable = false;
    std::string reason;        // why not, when not openable
    std::string byId;          // /dev/serial/by-id name, for USB adapters
    std::string friendlyName;  // the name Windows gives the device, where it has one
    PortSource source = PortSource::None;
};

// COM1 to COM10 as they map now. Each device is opened for a moment to see
// whether it can be had (which, as for any open of a serial port, may
// pulse the modem lines).
std::vector<PortListing> listPorts();

}  // namespace transport

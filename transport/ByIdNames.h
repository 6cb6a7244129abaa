#pragma once

#include <string>

// What udev and the kernel say about a serial device, for naming it in a
// way that outlives replugging: its /dev/serial/by-id link and, for a USB
// adapter, the serial number and vendor/product ids from sysfs.
//
// The by-id folder is <device folder>/serial/by-id (see deviceDir() in
// transport/PortNames.h); sysfs is /sys unless TARNEL_SYSFS_DIR names a
// folder of the same shape (class/tty/<name>/device leading into a tree
// where the USB device has idVendor, idProduct and serial files).
//
// On Windows there is neither: every lookup gives empty texts.
namespace transport {

// <deviceDir()>/serial/by-id.
std::string byIdFolder();

// TARNEL_SYSFS_DIR when it is set and not empty, else "/sys".
std::string sysfsDir();

// The path in the by-id folder of a link name given without its folder
// ("usb-FTDI_FT232R_A10K2B7X-if00-port0"), or empty when the folder has no
// such link (a name with '/' is never a by-id name).
std::string byIdLinkPath(const std::string& name);

// What is known of one device; every field is empty when unknown.
struct DeviceIdentity {
    std::string byId;          // "usb-FTDI_FT232R_A10K2B7X-if00-port0"
    std::string serialNumber;  // "A10K2B7X", the USB device's serial string
    std::string vendorId;      // "0403", four hex digits as sysfs gives them
    std::string productId;     // "6001"
};

// The identity of the device at `path` (a node, a link to one, or a by-id
// link). The kernel's name of the device is the first name on the way from
// `path` through its links that sysfs knows as a tty (so a test's folder
// may link ttyUSB0 to a pseudo-terminal and still be found as ttyUSB0).
DeviceIdentity deviceIdentity(const std::string& path);

}  // namespace transport

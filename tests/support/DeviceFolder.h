#pragma once

#include <string>

#include "tests/support/Environment.h"
#include "tests/support/Files.h"

// A machine of a test's own for port names: a device folder (TARNEL_DEV_DIR)
// with nodes and serial/by-id links to them, a sysfs tree (TARNEL_SYSFS_DIR)
// and a configuration home (XDG_CONFIG_HOME) for the ports file.
namespace testsupport {

class CDeviceFolder {
public:
    CDeviceFolder();  // dev/serial/by-id, sys/class/tty and config/, all empty

    std::string devDir() const { return m_root.file("dev"); }
    std::string byIdDir() const { return m_root.file("dev/serial/by-id"); }
    std::string sysfsDir() const { return m_root.file("sys"); }
    std::string configHome() const { return m_root.file("config"); }
    std::string portsFile() const { return m_root.file("config/tarnel/ports"); }

    // <dev>/<name>: a link to `target` (a pseudo-terminal), or an empty file
    // when there is none. Its path.
    std::string addNode(const std::string& name, const std::string& target = {});
    // <dev>/serial/by-id/<byId> -> ../../<node>, as udev links them. Its path.
    std::string addById(const std::string& byId, const std::string& node);
    // sysfs of a USB adapter's tty: class/tty/<node>/device leads to the
    // interface's port, two levels under the USB device with the ids (no
    // serial file when `serial` is empty).
    void addUsbTty(const std::string& node, const std::string& vendorId,
                   const std::string& productId, const std::string& serial);
    // sysfs of an on-board port: a device with no USB device above it.
    void addOnBoardTty(const std::string& node);
    // Writes the ports file.
    void writePortsFile(const std::string& text) const;

    // Every variable the port names read, pointing here; TARNEL_COM1 to
    // TARNEL_COM10 removed.
    Variables environment() const;

private:
    TempDir m_root;
    int m_usbDevices = 0;
};

}  // namespace testsupport

#include "tests/support/DeviceFolder.h"

#include <filesystem>
#include <stdexcept>

namespace testsupport {
namespace {

namespace fs = std::filesystem;

void link(const std::string& target, const std::string& at)
{
    fs::create_directories(fs::path(at).parent_path());
    fs::create_symlink(target, at);
}

}  // namespace

CDeviceFolder::CDeviceFolder()
{
    fs::create_directories(byIdDir());
    fs::create_directories(sysfsDir() + "/class/tty");
    fs::create_directories(configHome());
}

std::string CDeviceFolder::addNode(const std::string& name, const std::string& target)
{
    const std::string path = devDir() + "/" + name;
    if (target.empty()) {
        writeFile(path, "");
    } else {
        link(target, path);
    }
    return path;
}

std::string CDeviceFolder::addById(const std::string& byId, const std::string& node)
{
    const std::string path = byIdDir() + "/" + byId;
    link("../../" + node, path);
    return path;
}

void CDeviceFolder::addUsbTty(const std::string& node, const std::string& vendorId,
                              const std::string& productId, const std::string& serial)
{
    const std::string usb = "1-" + std::to_string(++m_usbDevices);
    const std::string device = sysfsDir() + "/devices/pci0000:00/usb1/" + usb;
    const std::string port = device + "/" + usb + ":1.0/" + node;
    fs::create_directories(port);
    writeFile(device + "/idVendor", vendorId + "\n");
    writeFile(device + "/idProduct", productId + "\n");
    if (!serial.empty()) {
        writeFile(device + "/serial", serial + "\n");
    }
    link("../../../devices/pci0000:00/usb1/" + usb + "/" + usb + ":1.0/" + node,
         sysfsDir() + "/class/tty/" + node + "/device");
}

void CDeviceFolder::addOnBoardTty(const std::string& node)
{
    fs::create_directories(sysfsDir() + "/devices/platform/serial8250/" + node);
    link("../../../devices/platform/serial8250/" + node,
         sysfsDir() + "/class/tty/" + node + "/device");
}

void CDeviceFolder::writePortsFile(const std::string& text) const
{
    fs::create_directories(fs::path(portsFile()).parent_path());
    writeFile(portsFile(), text);
}

Variables CDeviceFolder::environment() const
{
    Variables values{{"TARNEL_DEV_DIR", devDir()},
                     {"TARNEL_SYSFS_DIR", sysfsDir()},
                     {"XDG_CONFIG_HOME", configHome()}};
    for (int n = 1; n <= 10; ++n) {
        values.emplace_back("TARNEL_COM" + std::to_string(n), std::nullopt);
    }
    return values;
}

}  // namespace testsupport

#include "transport/ByIdNames.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "transport/PortNames.h"

namespace transport {
namespace {

namespace fs = std::filesystem;

// Links of links end somewhere; a loop must not keep us here.
constexpr int kMaxLinks = 16;

// The first line of a small sysfs attribute, without its line end.
std::string attribute(const fs::path& file)
{
    std::ifstream in(file);
    std::string line;
    if (!in || !std::getline(in, line)) {
        return {};
    }
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) {
        line.pop_back();
    }
    return line;
}

// The names met from `path` through its chain of links, `path`'s own first.
std::vector<std::string> namesAlongLinks(const std::string& path)
{
    std::vector<std::string> names;
    fs::path at = path;
    for (int i = 0; i < kMaxLinks; ++i) {
        names.push_back(at.filename().string());
        std::error_code ec;
        if (!fs::is_symlink(at, ec)) {
            break;
        }
        const fs::path target = fs::read_symlink(at, ec);
        if (ec) {
            break;
        }
        at = target.is_absolute() ? target : at.parent_path() / target;
    }
    return names;
}

// Up from the tty's device to the USB device, which carries the ids (an
// on-board port has none on its way to the root).
void readUsbIds(const fs::path& ttyDevice, const fs::path& root, DeviceIdentity& identity)
{
    std::error_code ec;
    for (fs::path at = fs::canonical(ttyDevice, ec); !ec && !at.empty() && at != root;
         at = at.parent_path()) {
        if (fs::exists(at / "idVendor", ec) && fs::exists(at / "idProduct", ec)) {
            identity.vendorId = attribute(at / "idVendor");
            identity.productId = attribute(at / "idProduct");
            identity.serialNumber = attribute(at / "serial");
            return;
        }
        if (at == at.parent_path()) {
            return;
        }
    }
}

}  // namespace

std::string byIdFolder()
{
    return deviceDir() + "/serial/by-id";
}

std::string sysfsDir()
{
    const char* dir = std::getenv("TARNEL_SYSFS_DIR");
    return dir && *dir ? std::string(dir) : std::string("/sys");
}

std::string byIdLinkPath(const std::string& name)
{
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) {
        return {};
    }
    const std::string path = byIdFolder() + "/" + name;
    std::error_code ec;
    return fs::is_symlink(path, ec) ? path : std::string();
}

DeviceIdentity deviceIdentity(const std::string& path)
{
    DeviceIdentity identity;
    if (path.empty()) {
        return identity;
    }
    identity.byId = serialByIdName(path, byIdFolder());
    std::error_code ec;
    const fs::path root = fs::canonical(sysfsDir(), ec);
    if (ec) {
        return identity;
    }
    for (const std::string& name : namesAlongLinks(path)) {
        const fs::path tty = root / "class" / "tty" / name;
        if (!name.empty() && name != "." && name != ".." && fs::exists(tty / "device", ec)) {
            readUsbIds(tty / "device", root, identity);
            break;
        }
    }
    return identity;
}

}  // namespace transport

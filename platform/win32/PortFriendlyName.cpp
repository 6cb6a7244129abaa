// The friendly names of Windows' Ports class (what the Device Manager shows):
// each present device of the class keeps its COM name in the value PortName
// of its device key.
#include "platform/PortFriendlyName.h"

#include <vector>

#include <windows.h>
// After windows.h, whose types it uses.
#include <setupapi.h>

#include "platform/win32/ErrorText.h"

namespace platform {

namespace {

// GUID_DEVCLASS_PORTS of devguid.h (serial and parallel ports).
constexpr GUID kPortsClass = {
    0x4d36e978, 0xe325, 0x11ce, {0xbf, 0xc1, 0x08, 0x00, 0x2b, 0xe1, 0x03, 0x18}};

// The COM name a device's key holds, empty when it has none.
std::wstring portNameOf(HDEVINFO devices, SP_DEVINFO_DATA& device)
{
    const HKEY key =
        SetupDiOpenDevRegKey(devices, &device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ);
    if (key == INVALID_HANDLE_VALUE) {
        return {};
    }
    wchar_t name[64] = {};
    DWORD type = 0;
    DWORD size = sizeof name - sizeof name[0];
    const LONG status =
        RegQueryValueExW(key, L"PortName", nullptr, &type, reinterpret_cast<BYTE*>(name), &size);
    RegCloseKey(key);
    return status == ERROR_SUCCESS && type == REG_SZ ? std::wstring(name) : std::wstring();
}

std::string friendlyNameOf(HDEVINFO devices, SP_DEVINFO_DATA& device)
{
    std::vector<wchar_t> text(256);
    DWORD type = 0;
    if (!SetupDiGetDeviceRegistryPropertyW(
            devices, &device, SPDRP_FRIENDLYNAME, &type, reinterpret_cast<BYTE*>(text.data()),
            static_cast<DWORD>(text.size() * sizeof(wchar_t) - 2), nullptr) ||
        type != REG_SZ) {
        return {};
    }
    return win32::narrow(text.data());
}

}  // namespace

std::string portFriendlyName(const std::string& comName)
{
    const HDEVINFO devices = SetupDiGetClassDevsW(&kPortsClass, nullptr, nullptr, DIGCF_PRESENT);
    if (devices == INVALID_HANDLE_VALUE) {
        return {};
    }
    const std::wstring wanted = win32::widen(comName);
    std::string found;
    SP_DEVINFO_DATA device{};
    device.cbSize = sizeof device;
    for (DWORD i = 0; found.empty() && SetupDiEnumDeviceInfo(devices, i, &device); ++i) {
        if (CompareStringOrdinal(portNameOf(devices, device).c_str(), -1, wanted.c_str(), -1,
                                 TRUE) == CSTR_EQUAL) {
            found = friendlyNameOf(devices, device);
        }
    }
    SetupDiDestroyDeviceInfoList(devices);
    return found;
}

}  // namespace platform

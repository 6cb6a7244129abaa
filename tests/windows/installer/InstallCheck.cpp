// Looks at what the Windows package left in the system, from inside it:
//   install-check installed VERSION [--cli] [--desktop]
//       the files of the package (tarnel-cli.exe with --cli), its entry in
//       the installed programs (with VERSION), and with the desktop tool
//       tarnel.exe, its Start-menu shortcut and the file types
//   install-check removed VERSION
//       none of them is left
// Prints each fault and exits 1 when there is one.
#include <windows.h>
// The shell's headers need windows.h first.
#include <cstdio>
#include <string>
#include <vector>

#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

namespace {

int g_faults = 0;

void fault(const std::wstring& what)
{
    std::fwprintf(stderr, L"install-check: %ls\n", what.c_str());
    ++g_faults;
}

std::wstring folder(int csidl)
{
    wchar_t path[MAX_PATH] = {};
    if (FAILED(::SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path))) {
        return {};
    }
    return path;
}

bool exists(const std::wstring& path)
{
    return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The default value (name empty) or a named value of a key of HKCR; absent
// when the key or the value is not there.
bool classesValue(const std::wstring& key, const std::wstring& name, std::wstring& value)
{
    wchar_t data[1024] = {};
    DWORD size = sizeof data;
    const LSTATUS status =
        ::RegGetValueW(HKEY_CLASSES_ROOT, key.c_str(), name.empty() ? nullptr : name.c_str(),
                       RRF_RT_REG_SZ, nullptr, data, &size);
    value = data;
    return status == ERROR_SUCCESS;
}

bool classesKeyExists(const std::wstring& key)
{
    HKEY handle = nullptr;
    if (::RegOpenKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS) {
        return false;
    }
    ::RegCloseKey(handle);
    return true;
}

void expectValue(const std::wstring& key, const std::wstring& name, const std::wstring& expected)
{
    std::wstring value;
    if (!classesValue(key, name, value)) {
        fault(L"no value HKCR\\" + key + L" " + (name.empty() ? L"(default)" : name));
    } else if (value != expected) {
        fault(L"HKCR\\" + key + L" is \"" + value + L"\", not \"" + expected + L"\"");
    }
}

// The shortcut of the Start menu: for all users where Windows puts it, in
// the user's own menu where wine's installer does.
std::vector<std::wstring> shortcutPlaces()
{
    return {folder(CSIDL_COMMON_PROGRAMS) + L"\\Tarnel.lnk",
            folder(CSIDL_PROGRAMS) + L"\\Tarnel.lnk"};
}

void expectShortcut(const std::wstring& installFolder)
{
    std::wstring found;
    for (const std::wstring& place : shortcutPlaces()) {
        if (exists(place)) {
            found = place;
        }
    }
    if (found.empty()) {
        fault(L"no Start-menu shortcut Tarnel.lnk");
        return;
    }
    IShellLinkW* link = nullptr;
    if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                  reinterpret_cast<void**>(&link)))) {
        fault(L"no shell link object");
        return;
    }
    IPersistFile* file = nullptr;
    wchar_t target[MAX_PATH] = {}, workingFolder[MAX_PATH] = {};
    if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))) &&
        SUCCEEDED(file->Load(found.c_str(), STGM_READ)) &&
        SUCCEEDED(link->GetPath(target, MAX_PATH, nullptr, 0)) &&
        SUCCEEDED(link->GetWorkingDirectory(workingFolder, MAX_PATH))) {
        if (::lstrcmpiW(target, (installFolder + L"\\tarnel.exe").c_str()) != 0) {
            fault(found + L" starts " + target);
        }
        // The animations are found relative to the working folder. A folder
        // of the installer ends in a backslash.
        std::wstring working = workingFolder;
        if (working.size() > 3 && working.back() == L'\\') {
            working.pop_back();
        }
        if (::lstrcmpiW(working.c_str(), installFolder.c_str()) != 0) {
            fault(found + L" works in \"" + workingFolder + L"\", not in the install folder");
        }
    } else {
        fault(L"cannot read " + found);
    }
    if (file != nullptr) {
        file->Release();
    }
    link->Release();
}

const wchar_t* const kProgId = L"Tarnel.Document";

// The package's entries in the list of installed programs (the installer
// writes one under the product's code): how many, and the last one's
// version and publisher.
int installedEntries(std::wstring& version, std::wstring& publisher)
{
    const wchar_t* const uninstall = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
    HKEY list = nullptr;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, uninstall, 0, KEY_READ | KEY_WOW64_64KEY, &list) !=
        ERROR_SUCCESS) {
        return 0;
    }
    int found = 0;
    wchar_t name[256];
    for (DWORD i = 0;; ++i) {
        DWORD length = DWORD(std::size(name));
        if (::RegEnumKeyExW(list, i, name, &length, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS) {
            break;
        }
        auto value = [&](const wchar_t* valueName) {
            wchar_t data[256] = {};
            DWORD size = sizeof data;
            ::RegGetValueW(list, name, valueName, RRF_RT_REG_SZ, nullptr, data, &size);
            return std::wstring(data);
        };
        if (value(L"DisplayName") == L"Tarnel") {
            version = value(L"DisplayVersion");
            publisher = value(L"Publisher");
            ++found;
        }
    }
    ::RegCloseKey(list);
    return found;
}

void expectFileTypes(const std::wstring& installFolder)
{
    expectValue(kProgId, L"", L"Tarnel Document");
    expectValue(std::wstring(kProgId) + L"\\shell\\open", L"", L"Open with Tarnel");
    expectValue(std::wstring(kProgId) + L"\\shell\\open\\command", L"",
                L"\"" + installFolder + L"\\tarnel.exe\" \"%1\"");
    for (const wchar_t* extension : {L".mot", L".moc"}) {
        expectValue(extension, L"", kProgId);
        expectValue(std::wstring(extension) + L"\\OpenWithProgids", kProgId, L"");
    }
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    const std::wstring mode = argc > 1 ? argv[1] : L"";
    const std::wstring version = argc > 2 ? argv[2] : L"";
    bool cli = false, desktop = false;
    for (int i = 3; i < argc; ++i) {
        cli = cli || std::wstring(argv[i]) == L"--cli";
        desktop = desktop || std::wstring(argv[i]) == L"--desktop";
    }
    if ((mode != L"installed" && mode != L"removed") || version.empty()) {
        std::fwprintf(
            stderr,
            L"usage: install-check installed VERSION [--cli] [--desktop] | removed VERSION\n");
        return 2;
    }
    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const std::wstring installFolder = folder(CSIDL_PROGRAM_FILES) + L"\\Tarnel";

    if (mode == L"installed") {
        std::vector<std::wstring> files = {L"res\\connect.gif", L"res\\disconnect.gif"};
        if (cli) {
            files.push_back(L"tarnel-cli.exe");
        }
        if (desktop) {
            files.push_back(L"tarnel.exe");
        }
        for (const std::wstring& file : files) {
            if (!exists(installFolder + L"\\" + file)) {
                fault(L"no " + installFolder + L"\\" + file);
            }
        }
        std::wstring entryVersion, publisher;
        const int entries = installedEntries(entryVersion, publisher);
        if (entries != 1) {
            fault(std::to_wstring(entries) + L" entries \"Tarnel\" among the installed programs");
        } else if (entryVersion != version || publisher != L"Kora") {
            fault(L"the installed programs list Tarnel " + entryVersion + L" by " + publisher +
                  L", not " + version + L" by Kora");
        }
        if (desktop) {
            expectShortcut(installFolder);
            expectFileTypes(installFolder);
        }
    } else {
        if (exists(installFolder)) {
            fault(installFolder + L" is still there");
        }
        for (const std::wstring& place : shortcutPlaces()) {
            if (exists(place)) {
                fault(place + L" is still there");
            }
        }
        std::wstring entryVersion, publisher;
        if (installedEntries(entryVersion, publisher) != 0) {
            fault(L"Tarnel " + entryVersion + L" is still among the installed programs");
        }
        for (const wchar_t* key : {kProgId, L".mot", L".moc"}) {
            if (classesKeyExists(key)) {
                fault(std::wstring(L"HKCR\\") + key + L" is still there");
            }
        }
    }
    ::CoUninitialize();
    return g_faults == 0 ? 0 : 1;
}

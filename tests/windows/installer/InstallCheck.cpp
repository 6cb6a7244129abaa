// Looks at what the Windows package left in the system, from inside it:
//   install-check installed VERSION [--cli] [--desktop] [--no-path] [--mot-of PROGID]
//       the files of the package (tarnel-cli.exe with --cli), its one entry
//       in the installed programs (with VERSION, its icon and install
//       folder), with --cli the install folder on the system's PATH (not
//       with --no-path), and with the desktop tool tarnel.exe, its Start-menu
//       shortcut and the file types (.mot the default of PROGID, which was
//       there before, with --mot-of)
//   install-check removed VERSION [--mot-of PROGID]
//       none of them is left; .mot is still PROGID's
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

// What the list of installed programs says of the package.
struct Entry {
    std::wstring version, publisher, icon, location;
};

// The package's entries in the list of installed programs (the installer
// writes one under the product's code): how many, and the last one.
int installedEntries(Entry& entry)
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
            entry = {value(L"DisplayVersion"), value(L"Publisher"), value(L"DisplayIcon"),
                     value(L"InstallLocation")};
            ++found;
        }
    }
    ::RegCloseKey(list);
    return found;
}

void expectEntry(const Entry& entry, const std::wstring& version, const std::wstring& installFolder)
{
    if (entry.version != version || entry.publisher != L"Kora") {
        fault(L"the installed programs list Tarnel " + entry.version + L" by " + entry.publisher +
              L", not " + version + L" by Kora");
    }
    // A folder of the installer ends in a backslash.
    if (::lstrcmpiW(entry.location.c_str(), (installFolder + L"\\").c_str()) != 0 &&
        ::lstrcmpiW(entry.location.c_str(), installFolder.c_str()) != 0) {
        fault(L"the entry's InstallLocation is \"" + entry.location + L"\", not " + installFolder);
    }
    // A path, perhaps with ",index".
    const std::wstring icon = entry.icon.substr(0, entry.icon.rfind(L','));
    if (entry.icon.empty() || !exists(icon)) {
        fault(L"the entry's DisplayIcon \"" + entry.icon + L"\" names no file");
    }
}

// The folders of the system's PATH in the registry, where a new console
// takes it from.
std::vector<std::wstring> systemPath()
{
    wchar_t data[8192] = {};
    DWORD size = sizeof data;
    ::RegGetValueW(HKEY_LOCAL_MACHINE,
                   L"System\\CurrentControlSet\\Control\\Session Manager\\Environment", L"PATH",
                   RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND, nullptr, data, &size);
    std::vector<std::wstring> folders;
    std::wstring rest = data;
    for (std::size_t end; (end = rest.find(L';')) != std::wstring::npos; rest.erase(0, end + 1)) {
        folders.push_back(rest.substr(0, end));
    }
    folders.push_back(rest);
    return folders;
}

int onPath(const std::wstring& installFolder)
{
    int found = 0;
    for (std::wstring folder : systemPath()) {
        if (folder.size() > 3 && folder.back() == L'\\') {
            folder.pop_back();
        }
        found += ::lstrcmpiW(folder.c_str(), installFolder.c_str()) == 0 ? 1 : 0;
    }
    return found;
}

// The ProgID and its verb; .mot and .moc open with it, and it is their
// default where no other program's was there before (`motOwner`).
void expectFileTypes(const std::wstring& installFolder, const std::wstring& motOwner)
{
    expectValue(kProgId, L"", L"Tarnel Document");
    expectValue(std::wstring(kProgId) + L"\\shell\\open", L"", L"Open with Tarnel");
    expectValue(std::wstring(kProgId) + L"\\shell\\open\\command", L"",
                L"\"" + installFolder + L"\\tarnel.exe\" \"%1\"");
    for (const wchar_t* extension : {L".mot", L".moc"}) {
        const bool other = std::wstring(extension) == L".mot" && !motOwner.empty();
        expectValue(extension, L"", other ? motOwner : kProgId);
        expectValue(std::wstring(extension) + L"\\OpenWithProgids", kProgId, L"");
    }
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    const std::wstring mode = argc > 1 ? argv[1] : L"";
    const std::wstring version = argc > 2 ? argv[2] : L"";
    bool cli = false, desktop = false, path = true, usage = false;
    std::wstring motOwner;
    for (int i = 3; i < argc; ++i) {
        const std::wstring word = argv[i];
        cli = cli || word == L"--cli";
        desktop = desktop || word == L"--desktop";
        path = path && word != L"--no-path";
        if (word == L"--mot-of") {
            usage = usage || i + 1 == argc;
            motOwner = i + 1 < argc ? argv[++i] : L"";
        }
    }
    if ((mode != L"installed" && mode != L"removed") || version.empty() || usage) {
        std::fwprintf(stderr,
                      L"usage: install-check installed VERSION [--cli] [--desktop] "
                      L"[--no-path] [--mot-of PROGID] | removed VERSION [--mot-of PROGID]\n");
        return 2;
    }
    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const std::wstring installFolder = folder(CSIDL_PROGRAM_FILES) + L"\\Tarnel";

    if (mode == L"installed") {
        std::vector<std::wstring> files = {L"res\\connect.gif", L"res\\disconnect.gif",
                                           L"tarnel.ico"};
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
        Entry entry;
        const int entries = installedEntries(entry);
        if (entries != 1) {
            fault(std::to_wstring(entries) + L" entries \"Tarnel\" among the installed programs");
        } else {
            expectEntry(entry, version, installFolder);
        }
        path = path && cli;
        if (onPath(installFolder) != (path ? 1 : 0)) {
            fault(installFolder + L" is " + std::to_wstring(onPath(installFolder)) +
                  L" times on the system's PATH, not " + (path ? L"once" : L"at all"));
        }
        if (desktop) {
            expectShortcut(installFolder);
            expectFileTypes(installFolder, motOwner);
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
        Entry entry;
        if (installedEntries(entry) != 0) {
            fault(L"Tarnel " + entry.version + L" is still among the installed programs");
        }
        if (onPath(installFolder) != 0) {
            fault(installFolder + L" is still on the system's PATH");
        }
        for (const wchar_t* key : {kProgId, L".moc"}) {
            if (classesKeyExists(key)) {
                fault(std::wstring(L"HKCR\\") + key + L" is still there");
            }
        }
        // The other program's file type stays as it was.
        std::wstring value;
        if (motOwner.empty() && classesKeyExists(L".mot")) {
            fault(L"HKCR\\.mot is still there");
        } else if (!motOwner.empty()) {
            expectValue(L".mot", L"", motOwner);
            if (classesValue(L".mot\\OpenWithProgids", kProgId, value)) {
                fault(L"HKCR\\.mot\\OpenWithProgids still names Tarnel.Document");
            }
        }
    }
    ::CoUninitialize();
    return g_faults == 0 ? 0 : 1;
}

// The Windows build's default port: the one the window program uses, from
// its settings file where the window program finds it (settings_location),
// else COM2 as the window program's own default.
#include <windows.h>
#include <knownfolders.h>
#include <objbase.h>
#include <shlobj.h>

#include <cstdio>
#include <string>

#include "ctl/serial_port.h"
#include "ctl/window_settings_port.h"
#include "setup/program_settings.h"
#include "setup/settings_location.h"

namespace {

// Only this many bytes of the file are read, so a COMPort line past that point is never seen.
constexpr size_t SettingsFileLimit = 64 * 1024;

struct Places {
    // One path for each SettingsPlace. A path left empty counts as missing in Probe.
    wchar_t paths[SettingsPlaceCount][SettingsPathMax] = {};
};

// The shell's known folder is tried first, then the environment variable. A path too long for the
// buffer counts as not found, because GetEnvironmentVariableW then returns the size it needs,
// which is at least SettingsPathMax.
bool KnownFolder(REFKNOWNFOLDERID id, const wchar_t* variable, wchar_t (&out)[SettingsPathMax]) {
    out[0] = L'\0';
    PWSTR found = nullptr;
    if (SUCCEEDED(SHGetKnownFolderPath(id, 0, nullptr, &found)) && found != nullptr &&
        lstrlenW(found) < static_cast<int>(SettingsPathMax))
        lstrcpyW(out, found);
    // SHGetKnownFolderPath asks for this free even when it fails, and freeing a null pointer does
    // nothing.
    CoTaskMemFree(found);
    if (out[0] != L'\0') return true;
    const DWORD n = GetEnvironmentVariableW(variable, out, SettingsPathMax);
    if (n == 0 || n >= SettingsPathMax) out[0] = L'\0';
    return out[0] != L'\0';
}

void FindPlaces(Places* p) {
    wchar_t roaming[SettingsPathMax], folder[SettingsPathMax];
    if (KnownFolder(FOLDERID_RoamingAppData, L"APPDATA", roaming) && SettingsFolderPath(roaming, folder, SettingsPathMax))
        SettingsFilePath(folder, p->paths[static_cast<int>(SettingsPlace::AppData)], SettingsPathMax);
    wchar_t windows[SettingsPathMax];
    const UINT n = GetWindowsDirectoryW(windows, SettingsPathMax);
    // The VirtualStore path is built from the Windows directory, so without it neither place is
    // filled.
    if (n == 0 || n >= SettingsPathMax) return;
    SettingsFilePath(windows, p->paths[static_cast<int>(SettingsPlace::WindowsDirectory)], SettingsPathMax);
    wchar_t local[SettingsPathMax];
    if (KnownFolder(FOLDERID_LocalAppData, L"LOCALAPPDATA", local))
        VirtualStoreSettingsPath(local, windows, p->paths[static_cast<int>(SettingsPlace::VirtualStore)], SettingsPathMax);
}

// Only checks that a file and not a directory is there; whether it can be read is left to
// CreateFileW.
SettingsFileState Probe(SettingsPlace place, void* context) {
    const wchar_t* path = static_cast<Places*>(context)->paths[static_cast<int>(place)];
    if (path[0] == L'\0') return SettingsFileState::Missing;
    const DWORD attributes = GetFileAttributesW(path);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return SettingsFileState::Missing;
    return SettingsFileState::Readable;
}

std::string ReadSettingsPort() {
    Places places;
    FindPlaces(&places);
    const SettingsChoice choice = ChooseSettingsFile(Probe, &places);
    // Any other start, such as starting from defaults, gives no port, and DefaultPortName falls
    // back.
    if (choice.start != SettingsStart::Read) return "";
    const HANDLE file = CreateFileW(places.paths[static_cast<int>(choice.place)], GENERIC_READ, FILE_SHARE_READ,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return "";
    std::string text(SettingsFileLimit, '\0');
    DWORD got = 0;
    const bool read = ReadFile(file, text.data(), static_cast<DWORD>(text.size()), &got, nullptr) != 0;
    CloseHandle(file);
    if (!read) return "";
    text.resize(got);
    return PortFromSettingsText(text);
}

}  // namespace

const char* DefaultPortName() {
    // The settings are read once, on the first call, and the result is kept for the rest of the
    // process.
    static const std::string port = [] {
        const std::string fromSettings = ReadSettingsPort();
        return fromSettings.empty() ? std::string(ProgramSettingsData{}.portName) : fromSettings;
    }();
    return port.c_str();
}

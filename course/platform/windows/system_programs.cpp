#include "platform/windows/system_programs.h"

#include <windows.h>

namespace {
std::wstring folderFrom(UINT(WINAPI* ask)(LPWSTR, UINT)) {
    wchar_t buffer[MAX_PATH];
    const UINT length = ask(buffer, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return {};
    return std::wstring(buffer, length);
}

std::wstring within(const std::wstring& folder, const wchar_t* rest) {
    return folder.empty() ? folder : folder + rest;
}
} // namespace

std::wstring systemProgramPath(SystemProgram program) {
    switch (program) {
    case SystemProgram::explorer:
        // Explorer lives in the Windows folder itself; the shared one, not a user's own
        // Windows folder on a terminal server.
        return within(folderFrom(GetSystemWindowsDirectoryW), L"\\explorer.exe");
    case SystemProgram::powerShell:
        return within(folderFrom(GetSystemDirectoryW),
                      L"\\WindowsPowerShell\\v1.0\\powershell.exe");
    }
    return {};
}

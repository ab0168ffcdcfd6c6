// Builds the lookup of Windows' own programs with mingw-w64; run under Windows, it prints
// their full paths.
#include "platform/windows/system_programs.h"

#include <cstdio>

int wmain() {
    const std::wstring explorer = systemProgramPath(SystemProgram::explorer);
    const std::wstring powerShell = systemProgramPath(SystemProgram::powerShell);
    std::wprintf(L"%ls\n%ls\n", explorer.c_str(), powerShell.c_str());
    return explorer.empty() || powerShell.empty() ? 1 : 0;
}

#pragma once

#include <string>

// Programs that come with Windows, by their full path. Started by a bare name, Windows would
// look for them in the application's own folder and the current folder before its own.
enum class SystemProgram { explorer, powerShell };

// Empty when the system's folder cannot be read. Free of Qt, so that it builds on its own.
std::wstring systemProgramPath(SystemProgram program);

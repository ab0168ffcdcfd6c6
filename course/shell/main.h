#pragma once

#include "app_export.h"

class QQmlEngine;
class QQuickView;

// The boundary between the host program and the application module: the host creates the
// window (hidden) and hands it over; the entry fills it with the application's root and
// returns 0, or prints why it could not and returns non-zero. The program's arguments come
// as UTF-8 texts after the program name; the application does not read them.
extern "C" APP_EXPORT int courseModuleMain(QQuickView* window, int argc, const char* const* argv);
using CourseModuleEntry = int (*)(QQuickView*, int, const char* const*);

// What every engine that shows the application's screens needs first: the controls style,
// the locale, the reader fonts and the module's import path. Tests call it too.
APP_EXPORT void prepareEngine(QQmlEngine& engine);

#pragma once

#include "app_export.h"

// Makes a screen reader's press of any button a click, application-wide. Qt Quick answers the
// press of a control's accessible object as done without doing anything, unless the control
// connects a handler to it; this connects the click to every button the accessibility tree
// meets. Checkable buttons (tabs) keep their own handling. Idempotent.
APP_EXPORT void installAccessiblePress();

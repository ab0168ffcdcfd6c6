#pragma once

#include "problem.h"

#include <QString>

// `coursetool check`: every problem of an assets folder that would show in the application
// or in its speech, with the file and lesson it is in.
Problems checkCourseAssets(const QString& assetsDir);

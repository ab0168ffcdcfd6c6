#pragma once

#include "platform/preferences.h"

#include <QString>

#include <optional>

// One write of the preferences soak. The writer and the test derive it from the step number
// alone, so the writer only has to print the numbers of the writes the store acknowledged.
struct SoakStep {
    QString key;
    // Absent removes the key.
    std::optional<PrefValue> value;
};

SoakStep soakStep(qint64 step);

// Every key a step may write.
QStringList soakKeys();

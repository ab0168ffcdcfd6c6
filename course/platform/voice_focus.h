#pragma once

#include "app_export.h"

#include <QObject>

// The one voice the user hears: a lesson read aloud or a lesson's recording. Whichever
// starts to speak claims it, and the other falls silent, so two voices never talk at once
// with the controls of one of them gone from the screen.
class APP_EXPORT VoiceFocus : public QObject {
    Q_OBJECT

public:
    enum class Voice { speech, recording };

    static VoiceFocus& instance();

    void claim(Voice voice) { emit claimed(voice); }

signals:
    void claimed(VoiceFocus::Voice voice);
};

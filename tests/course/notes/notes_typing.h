#pragma once

#include <QString>

// The note after `key` + 1 keystrokes: it grows, and every tenth keystroke deletes the
// whole text, so both a note and its removal can be cut short by a kill.
inline QString typedAfter(int key) {
    if (key % 10 == 9)
        return QString();
    QString text;
    for (int i = 0; i <= key % 10; ++i)
        text += QChar(u'甲' + key / 10 % 50 + i);
    return text;
}

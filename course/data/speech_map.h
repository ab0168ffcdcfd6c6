#pragma once

#include "app_export.h"
#include "data/course.h"

#include <QList>
#include <QString>

// Where the speech text of a lesson comes from on the page, so that the page can follow the
// voice. Made beside the speech text, by the same steps, without changing it.

enum class SpeechBlock { Classic, Zi, Section, World, Quiz };

// A run of the speech text read from one place of the page.
struct APP_EXPORT SpeechStretch {
    qsizetype start = 0; // in the speech text, in UTF-16 units
    qsizetype length = 0;
    SpeechBlock block = SpeechBlock::Classic;
    // The section's position in `sections`, the world row or the quiz question as the page
    // shows them; -1 for the block as a whole.
    int item = -1;
    // The range of the place's shown text (its marked-up text with the tags removed) that the
    // stretch reads: exactly its characters when it is read as shown; the characters it was
    // made from when the speech rewrote them. -1 when it stands for the whole place (a spoken
    // heading, a passage made of several fields).
    qsizetype shownStart = -1;
    qsizetype shownLength = 0;
    bool rewritten = false;

    bool operator==(const SpeechStretch&) const = default;
};

struct APP_EXPORT SpeechMap {
    QString text; // the lesson's speech text, as Lesson::ttsText gives it
    // In text order, covering every character of the text except the line feeds.
    QList<SpeechStretch> stretches;

    // The stretch holding the character at `position`, or null (a line feed, past the end).
    const SpeechStretch* at(qsizetype position) const;
};

APP_EXPORT SpeechMap speechMapOf(const Lesson& lesson);

// The text a section shows that the map counts positions in: its `t` with the tags removed,
// when its speech is that `t` alone; empty otherwise.
APP_EXPORT QString sectionShownText(const Json& section);

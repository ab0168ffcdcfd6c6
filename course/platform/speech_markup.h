#pragma once

#include "app_export.h"

#include <QList>
#include <QString>
#include <QStringView>

// A word of a text as UTF-16 offsets: [start, end).
struct WordSpan {
    int start = 0;
    int end = 0;
    friend bool operator==(const WordSpan&, const WordSpan&) = default;
};

// A text as SSML with an index mark before each word; the mark named "N" stands before
// words[N], so a reached mark names the word being spoken.
struct MarkedSpeech {
    QString ssml;
    QList<WordSpan> words;
};

// Words are single Han characters and runs of other letters or digits; spaces and
// punctuation get no mark of their own.
APP_EXPORT MarkedSpeech markWords(const QString& text);

// The word that a reached mark names, or an empty span when the name is not one of ours.
APP_EXPORT WordSpan wordOfMark(const QList<WordSpan>& words, const QString& markName);

// Text for an XML element: the five special characters as entities, and characters that
// XML 1.0 cannot carry (most control characters, lone surrogates) as spaces.
APP_EXPORT QString escapeXml(QStringView text);

// XML built around a plain text, remembering for each position of the XML the offset in the
// plain text it came from, so an engine's positions in the XML map back to the text.
class APP_EXPORT XmlWithOrigins {
public:
    XmlWithOrigins(const QString& prefix, QStringView text, const QString& suffix);

    const QString& xml() const { return m_xml; }
    // The plain-text span of the XML range [xmlStart, xmlStart + xmlLength), clamped.
    WordSpan originalSpan(int xmlStart, int xmlLength) const;

private:
    QString m_xml;
    QList<int> m_origin; // per XML position, plus one for the end
};

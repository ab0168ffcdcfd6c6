#pragma once

#include "app_export.h"
#include "base/json.h"

#include <QHash>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <vector>

// The pieces of the lesson speech text that are fixed for the run: the Bible book table,
// the name lists built from it, and the compiled clean-up patterns.
namespace speech {

// Every way a book may be written (full name or abbreviation) → its full, spoken name.
APP_EXPORT const QHash<QString, QString>& bibleBooks();
// All names of the table, longest first.
APP_EXPORT const QStringList& bookNames();
// Names that may stand before a bare chapter number, longest first.
APP_EXPORT const QStringList& chapterNames();

// "约3:16" and the like: a book, chapter and verses.
APP_EXPORT QRegularExpression versePattern();
// A book that may stand before a bare chapter number, and the number.
APP_EXPORT QRegularExpression chapterPattern();
// The text with every reference spelt out as it is spoken (约翰福音3章16节, 诗篇23章).
APP_EXPORT QString spellVerses(const QString& text);
APP_EXPORT QString spellChapters(const QString& text);

// The references the two functions above spell out, in text order.
APP_EXPORT QList<QRegularExpressionMatch> verseMatches(const QString& text);
APP_EXPORT QList<QRegularExpressionMatch> chapterMatches(const QString& text);

// One text-wide replacement of the clean-up: every match becomes `with`, where "\\1" stands
// for the match's first group.
struct APP_EXPORT CleanupRule {
    QRegularExpression pattern;
    QString with;
};
// The replacements before the references are spelt out (tags, bracketed labels), and after.
APP_EXPORT const std::vector<CleanupRule>& markupRules();
APP_EXPORT const std::vector<CleanupRule>& punctuationRules();
// The marks a line of the speech text may not start, or end, with.
APP_EXPORT const QRegularExpression& leadingMarks();
APP_EXPORT const QRegularExpression& trailingMarks();

// The spoken world and quiz passages: their headings, and the pieces of each world row (one
// list per object entry, empty when it says nothing) and of each quiz question (one per
// object element), which the passages join with full stops after the heading.
inline QString worldHeading() {
    return QStringLiteral("全人类对照，同一个时代，全世界的人");
}
inline QString quizHeading() {
    return QStringLiteral("课后小测");
}
APP_EXPORT QList<QStringList> worldRowPieces(const Json& entries);
APP_EXPORT QStringList quizQuestionPieces(const Json& questions);

// The text-wide clean-up of the speech text, in its fixed order.
APP_EXPORT QString cleanForSpeech(const QString& text);

} // namespace speech

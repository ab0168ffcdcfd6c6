#pragma once

#include "app_export.h"
#include "base/json.h"
#include "platform/asset_bundle.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>
#include <optional>

// The per-lesson extras that ship as script source (theme characters, world comparisons,
// quizzes): object literals assigned to variables, read once per run and then shared.
class APP_EXPORT TtsExtras {
public:
    // Reads zi.js, world.js and quiz.js and fills the tables; only the first call works.
    static QCoro::Task<> ensureLoaded(std::shared_ptr<const AssetBundle> assets);
    static QCoro::Task<> ensureLoaded();

    static void loadFromStrings(const std::optional<QString>& zi,
                                const std::optional<QString>& world,
                                const std::optional<QString>& quiz);

    // The object literal assigned to `name` in `text`; `name` is a regular expression.
    static std::optional<Json> extractJsObject(const QString& text, const QString& name);
    // The first object literal that begins at or after UTF-16 index `start`.
    static std::optional<Json> extractObjectAt(const QString& text, qsizetype start);
    static QString stripJsComments(const QString& text);
    // The steps of extractObjectAt, for tools that explain why a literal does not decode:
    // the index of the character closing the literal opened at `open` (or -1), and the
    // literal rewritten as JSON (comments removed, bare keys quoted, trailing commas gone).
    static qsizetype literalEnd(const QString& text, qsizetype open);
    static QString normaliseLiteral(const QString& literal);
    // Adds the entries of every `var name = {…}` literal whose keys `target` lacks.
    static void mergeJsLiterals(const QString& text, const QString& name, Json& target);

    // The lesson's theme-character entry: its override, else the theme table's choice.
    static std::optional<Json> ziForLesson(const QString& lessonId);

    static const std::optional<Json>& themeTable();
    static const std::optional<Json>& wordTable();
    static const std::optional<Json>& overrideTable();
    static const std::optional<Json>& worldTable();
    static const std::optional<Json>& quizTable();

    // Forgets the tables and the loaded flag, so a test can load another set.
    static void resetForTesting();
};

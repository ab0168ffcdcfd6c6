#include "data/reader.h"

#include "platform/platform.h"

namespace {

struct Tables {
    std::optional<Json> theme;
    std::optional<Json> words;
    std::optional<Json> overrides;
    std::optional<Json> world;
    std::optional<Json> quiz;
    bool loaded = false;
};

Tables& tables() {
    static Tables instance;
    return instance;
}

std::optional<QString> tryRead(const AssetBundle& assets, const QString& path) {
    auto text = assets.readText(path);
    if (!text)
        return std::nullopt;
    return std::move(text).value();
}

} // namespace

QCoro::Task<> TtsExtras::ensureLoaded() {
    return ensureLoaded(Platform::assets());
}

QCoro::Task<> TtsExtras::ensureLoaded(std::shared_ptr<const AssetBundle> assets) {
    if (tables().loaded)
        co_return;
    // Set before reading, so a second caller never starts a second load.
    tables().loaded = true;
    const auto zi = tryRead(*assets, QStringLiteral("assets/reader/zi.js"));
    const auto world = tryRead(*assets, QStringLiteral("assets/reader/world.js"));
    const auto quiz = tryRead(*assets, QStringLiteral("assets/reader/quiz.js"));
    loadFromStrings(zi, world, quiz);
    co_return;
}

void TtsExtras::loadFromStrings(const std::optional<QString>& zi,
                                const std::optional<QString>& world,
                                const std::optional<QString>& quiz) {
    Tables& t = tables();
    if (zi) {
        auto theme = extractJsObject(*zi, QStringLiteral("QUORIN_ZI_THEME"));
        auto words = extractJsObject(*zi, QStringLiteral("QUORIN_ZI_WORDS"));
        if (theme && words) {
            mergeJsLiterals(*zi, QStringLiteral("theme"), *theme);
            mergeJsLiterals(*zi, QStringLiteral("words"), *words);
            t.theme = std::move(theme);
            t.words = std::move(words);
        }
        t.overrides = extractJsObject(*zi, QStringLiteral("QUORIN_ZI_OVERRIDE"));
    }
    if (world)
        t.world = extractJsObject(*world, QStringLiteral("QUORIN_WORLD"));
    if (quiz)
        t.quiz = extractJsObject(*quiz, QStringLiteral("QUORIN_QUIZ"));
}

std::optional<Json> TtsExtras::ziForLesson(const QString& lessonId) {
    const Tables& t = tables();
    const std::string id = toStd(lessonId);
    if (t.overrides) {
        const Json& entry = member(*t.overrides, id.c_str());
        if (entry.is_object())
            return entry;
    }
    if (t.theme && t.words) {
        const Json& character = member(*t.theme, id.c_str());
        if (character.is_string() && !character.get_ref<const std::string&>().empty()) {
            const Json& entry = member(*t.words, character.get_ref<const std::string&>().c_str());
            if (entry.is_object())
                return entry;
        }
    }
    return std::nullopt;
}

const std::optional<Json>& TtsExtras::themeTable() {
    return tables().theme;
}
const std::optional<Json>& TtsExtras::wordTable() {
    return tables().words;
}
const std::optional<Json>& TtsExtras::overrideTable() {
    return tables().overrides;
}
const std::optional<Json>& TtsExtras::worldTable() {
    return tables().world;
}
const std::optional<Json>& TtsExtras::quizTable() {
    return tables().quiz;
}

void TtsExtras::resetForTesting() {
    tables() = Tables{};
}

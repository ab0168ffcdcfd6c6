#include "speech/tts_voice.h"

#include "base/ecma_regex.h"

#include <algorithm>

std::optional<QString> langKeyOf(const QString& text) {
    static const QRegularExpression chinese = ecma::regex(u"^(zh|cmn)\\b"_qs);
    if (chinese.match(text).hasMatch() || text.contains(u"chinese"_qs))
        return u"zh"_qs;
    return std::nullopt;
}

namespace {
bool containsAny(const QString& text, std::initializer_list<const char16_t*> markers) {
    return std::any_of(markers.begin(), markers.end(), [&](const char16_t* marker) {
        return text.contains(QString::fromUtf16(marker));
    });
}
} // namespace

std::optional<QString> genderOfVoice(const EngineVoice& voice, const QString& name) {
    const QString given = voice.gender.toLower();
    if (given == u"male"_qs || given == u"female"_qs)
        return given;
    const QString n = name.toLower();
    if (containsAny(n, {u"female", u"woman", u"girl", u"#f", u"-f-", u"f_", u"fff", u"女声",
                        u"婷婷", u"美玲", u"晓晓"}))
        return u"female"_qs;
    if (containsAny(n, {u"male", u"man", u"boy", u"#m", u"-m-", u"m_", u"hhh", u"男声", u"云飞",
                        u"康明", u"小军"}))
        return u"male"_qs;
    if (n.contains(u"htm"_qs))
        return u"female"_qs;
    if (n.contains(u"htz"_qs))
        return u"male"_qs;
    return std::nullopt;
}

QList<TtsVoice> chineseVoicesOf(const QList<EngineVoice>& listed) {
    QList<TtsVoice> voices;
    for (const EngineVoice& entry : listed) {
        const QString name = entry.name.isEmpty() ? entry.identifier : entry.name;
        if (name.isEmpty() || entry.locale.isEmpty() || !langKeyOf(entry.locale.toLower()))
            continue;
        voices.append({name, entry.locale, genderOfVoice(entry, name)});
    }
    const auto rank = [](const TtsVoice& voice) {
        if (voice.gender == u"female"_qs)
            return 0;
        return voice.gender == u"male"_qs ? 1 : 2;
    };
    std::stable_sort(voices.begin(), voices.end(),
                     [&](const TtsVoice& a, const TtsVoice& b) { return rank(a) < rank(b); });
    return voices;
}

#include "soak_steps.h"

#include <array>

namespace {

const std::array<const char*, 10> kKeys = {
    "reader_size",
    "reader_theme",
    "tts_rate",
    "tts_voice",
    "wb_audio_done",
    "update_only_wifi",
    "update_last_check_ts",
    "lesson_notes",
    "wb_audio_mode_dayu",
    "quorin_jiangxi_v1",
};

// Mixes the step number so neighbouring steps pick unrelated keys and kinds.
quint64 mix(quint64 x) {
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdULL;
    x ^= x >> 33;
    x *= 0xc4ceb9fe1a85ec53ULL;
    x ^= x >> 33;
    return x;
}

// Text that grows with the step, with what JSON must escape and characters outside ASCII,
// so the file grows too and a torn write cannot pass for a whole one.
QString growingText(qint64 step) {
    const QString piece = QStringLiteral("禹治水\"%1\\\n🐉 ").arg(step);
    QString text;
    for (qint64 i = 0; i <= step % 400; ++i)
        text += piece;
    return text;
}

QStringList growingList(qint64 step) {
    QStringList list;
    for (qint64 i = 0; i <= step % 150; ++i)
        list.append(QStringLiteral("第%1课").arg(step - i));
    return list;
}

} // namespace

SoakStep soakStep(qint64 step) {
    const quint64 h = mix(quint64(step));
    SoakStep result{QString::fromLatin1(kKeys[h % kKeys.size()]), std::nullopt};
    switch ((h >> 16) % 6) {
    case 0:
        result.value = PrefValue(growingText(step));
        break;
    case 1:
        result.value = PrefValue(qint64(h >> 20) - (qint64(1) << 42));
        break;
    case 2:
        result.value = PrefValue(double(step) / 7.0);
        break;
    case 3:
        result.value = PrefValue(step % 2 == 0);
        break;
    case 4:
        result.value = PrefValue(growingList(step));
        break;
    default:
        break; // a removal
    }
    return result;
}

QStringList soakKeys() {
    QStringList keys;
    for (const char* key : kKeys)
        keys.append(QString::fromLatin1(key));
    return keys;
}

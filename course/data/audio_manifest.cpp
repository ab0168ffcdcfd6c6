#include "data/audio_manifest.h"

#include "base/json.h"

#include <cmath>
#include <limits>

namespace {

// A string, or nothing when absent or null; any other kind is a fault.
Result<std::optional<QString>> optionalString(const Json& entry, const char* key) {
    const Json& value = member(entry, key);
    if (value.is_null())
        return Result<std::optional<QString>>::ok(std::nullopt);
    if (!value.is_string())
        return Result<std::optional<QString>>::fail(
            QStringLiteral("\"%1\" is not a string").arg(QLatin1String(key)));
    return Result<std::optional<QString>>::ok(jsonText(value));
}

// A size in bytes: 0 when absent or null, a number truncated to an integer. A number no
// 64-bit integer holds is a fault like a size that is no number.
Result<qint64> sizeOf(const Json& value) {
    if (value.is_null())
        return Result<qint64>::ok(0);
    if (value.is_number_integer() && !value.is_number_unsigned())
        return Result<qint64>::ok(value.get<qint64>());
    if (value.is_number_unsigned() &&
        value.get<quint64>() <= quint64(std::numeric_limits<qint64>::max()))
        return Result<qint64>::ok(qint64(value.get<quint64>()));
    if (value.is_number_float()) {
        // 2^63 is exact as a double; every truncated value below it converts.
        const double truncated = std::trunc(value.get<double>());
        if (truncated >= -0x1p63 && truncated < 0x1p63)
            return Result<qint64>::ok(qint64(truncated));
    }
    if (value.is_number())
        return Result<qint64>::fail(QStringLiteral("\"bytes\" is out of range"));
    return Result<qint64>::fail(QStringLiteral("\"bytes\" is not a number"));
}

Result<AudioEntry> entryOf(const Json& element) {
    if (!element.is_object())
        return Result<AudioEntry>::fail(QStringLiteral("an entry is not an object"));
    AudioEntry entry;
    auto lessonId = optionalString(element, "lesson_id");
    if (lessonId && !lessonId.value())
        lessonId = optionalString(element, "id");
    const auto file = optionalString(element, "file");
    auto title = optionalString(element, "title");
    auto url = optionalString(element, "url");
    if (!lessonId || !file || !title || !url) {
        const QString error = !lessonId ? lessonId.error()
                              : !file   ? file.error()
                              : !title  ? title.error()
                                        : url.error();
        return Result<AudioEntry>::fail(error);
    }
    const auto bytes = sizeOf(member(element, "bytes"));
    if (!bytes)
        return Result<AudioEntry>::fail(bytes.error());
    entry.lessonId = lessonId.value().value_or(QString());
    entry.file = file.value().value_or(QString());
    entry.bytes = bytes.value();
    entry.title = title.value();
    entry.url = url.value();
    return Result<AudioEntry>::ok(std::move(entry));
}

} // namespace

Result<QList<AudioEntry>> parseAudioManifest(const QString& text) {
    const auto decoded = parseJson(text);
    if (!decoded)
        return Result<QList<AudioEntry>>::fail(decoded.error());
    if (!decoded.value().is_object())
        return Result<QList<AudioEntry>>::fail(QStringLiteral("the manifest is not a JSON object"));
    const Json& lessons = member(decoded.value(), "lessons");
    QList<AudioEntry> entries;
    if (lessons.is_null())
        return Result<QList<AudioEntry>>::ok(entries);
    if (!lessons.is_array())
        return Result<QList<AudioEntry>>::fail(QStringLiteral("\"lessons\" is not an array"));
    for (const Json& element : lessons) {
        auto entry = entryOf(element);
        if (!entry)
            return Result<QList<AudioEntry>>::fail(entry.error());
        entries.append(std::move(entry).value());
    }
    return Result<QList<AudioEntry>>::ok(std::move(entries));
}

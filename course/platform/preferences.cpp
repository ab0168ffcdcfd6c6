#include "platform/preferences.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

Json toJson(const PrefValue& value) {
    return std::visit(
        [](const auto& v) -> Json {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, QString>) {
                return toStd(v);
            } else if constexpr (std::is_same_v<T, QStringList>) {
                Json list = Json::array();
                for (const QString& item : v)
                    list.push_back(toStd(item));
                return list;
            } else {
                return v;
            }
        },
        value);
}

std::optional<PrefValue> fromJson(const Json& value) {
    switch (value.type()) {
    case Json::value_t::string:
        return PrefValue(jsonText(value));
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
        return PrefValue(value.get<qint64>());
    case Json::value_t::number_float:
        return PrefValue(value.get<double>());
    case Json::value_t::boolean:
        return PrefValue(value.get<bool>());
    case Json::value_t::array: {
        QStringList list;
        for (const Json& item : value) {
            if (!item.is_string())
                return std::nullopt;
            list.append(jsonText(item));
        }
        return PrefValue(list);
    }
    default:
        return std::nullopt;
    }
}

} // namespace

JsonFilePreferences::JsonFilePreferences(QString filePath)
    : m_filePath(std::move(filePath)) {
    load();
}

QString JsonFilePreferences::defaultFilePath() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
           QStringLiteral("/preferences.json");
}

void JsonFilePreferences::load() {
    QFile file(m_filePath);
    if (!file.exists())
        return;
    // Starting empty would let the next write replace every stored value with one key.
    const auto refuseWrites = [&] {
        m_readOnlyReason = file.errorString();
        qWarning().noquote() << "Preferences unreadable: " + m_readOnlyReason +
                                    " (nothing is saved until the application starts again)";
    };
    if (!file.open(QIODevice::ReadOnly)) {
        refuseWrites();
        return;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        refuseWrites();
        return;
    }
    file.close();
    const auto parsed = parseJson(QString::fromUtf8(bytes));
    if (parsed && parsed.value().is_object()) {
        m_values = parsed.value();
        return;
    }
    // Keep a damaged file for inspection instead of overwriting it with the next write.
    const QString aside = m_filePath + QStringLiteral(".damaged");
    QFile::remove(aside);
    QFile::rename(m_filePath, aside);
    qWarning().noquote() << "Preferences damaged, moved aside: " + aside;
}

std::optional<PrefValue> JsonFilePreferences::value(const QString& key) const {
    const auto it = m_values.find(toStd(key));
    if (it == m_values.end())
        return std::nullopt;
    return fromJson(*it);
}

Result<void> JsonFilePreferences::setValue(const QString& key, std::optional<PrefValue> value) {
    if (!m_readOnlyReason.isEmpty())
        return Result<void>::fail(
            QStringLiteral("Preferences are read-only until restart, the file was unreadable: ") +
            m_readOnlyReason);
    Json next = m_values;
    if (value)
        next[toStd(key)] = toJson(*value);
    else
        next.erase(toStd(key));
    auto written = write(next);
    if (written)
        m_values = std::move(next);
    return written;
}

Result<void> JsonFilePreferences::write(const Json& values) const {
    const QFileInfo info(m_filePath);
    if (!QDir().mkpath(info.absolutePath()))
        return Result<void>::fail(
            QStringLiteral("Cannot create folder %1").arg(info.absolutePath()));
    QSaveFile file(m_filePath);
    if (!file.open(QIODevice::WriteOnly))
        return Result<void>::fail(file.errorString());
    const QByteArray bytes = dumpJson(values, 2).toUtf8();
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return Result<void>::fail(file.errorString());
    }
    if (!file.commit())
        return Result<void>::fail(file.errorString());
    return Result<void>::ok();
}

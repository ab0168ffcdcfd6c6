#pragma once

#include "app_export.h"
#include "base/json.h"
#include "base/result.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

using PrefValue = std::variant<QString, qint64, double, bool, QStringList>;

// The persistent key-value store through which all settings and small data persist.
// Reading a key as another type than the one stored fails that read.
class APP_EXPORT PreferencesStore {
public:
    virtual ~PreferencesStore() = default;

    virtual std::optional<PrefValue> value(const QString& key) const = 0;
    // Stores the value, or removes the key when it is absent; every write is persisted
    // before this returns, and a failed write leaves the stored values as they were.
    virtual Result<void> setValue(const QString& key, std::optional<PrefValue> value) = 0;

    template <typename T> Result<std::optional<T>> get(const QString& key) const {
        const auto stored = value(key);
        if (!stored)
            return Result<std::optional<T>>::ok(std::nullopt);
        if (const T* typed = std::get_if<T>(&*stored))
            return Result<std::optional<T>>::ok(*typed);
        return Result<std::optional<T>>::fail(
            QStringLiteral("Preference %1 holds another type").arg(key));
    }

    template <typename T> Result<void> set(const QString& key, T value) {
        return setValue(key, PrefValue(std::move(value)));
    }

    Result<void> remove(const QString& key) { return setValue(key, std::nullopt); }
};

// The store as one JSON file, rewritten whole through a temporary file and an atomic rename,
// so a crash mid-write leaves the previous values intact. A file that exists but cannot be
// read when the store opens (held by another program, no permission) makes the store
// read-only until it is opened again: every write fails and the file stays as it was.
class APP_EXPORT JsonFilePreferences : public PreferencesStore {
public:
    explicit JsonFilePreferences(QString filePath);

    // preferences.json in the user's application-data folder.
    static QString defaultFilePath();

    std::optional<PrefValue> value(const QString& key) const override;
    Result<void> setValue(const QString& key, std::optional<PrefValue> value) override;

    const QString& filePath() const { return m_filePath; }

private:
    void load();
    Result<void> write(const Json& values) const;

    QString m_filePath;
    Json m_values = Json::object();
    QString m_readOnlyReason; // empty while the store can be written
};

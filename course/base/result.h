#pragma once

#include <QString>

#include <optional>
#include <utility>

// The outcome of an operation that can fail: a value, or the error's text.
// Failures travel to screens as values like this one, never as exceptions.
template <typename T> class Result {
public:
    // Coroutine machinery needs a default; it reads as a failure.
    Result()
        : m_error(QStringLiteral("No result")) {}
    static Result ok(T value) { return Result(std::move(value), {}); }
    static Result fail(QString error) { return Result(std::nullopt, std::move(error)); }

    bool isOk() const { return m_value.has_value(); }
    explicit operator bool() const { return isOk(); }

    const T& value() const& { return *m_value; }
    T&& value() && { return std::move(*m_value); }
    const QString& error() const { return m_error; }

private:
    Result(std::optional<T> value, QString error)
        : m_value(std::move(value))
        , m_error(std::move(error)) {}

    std::optional<T> m_value;
    QString m_error;
};

template <> class Result<void> {
public:
    Result()
        : Result(false, QStringLiteral("No result")) {}
    static Result ok() { return Result(true, {}); }
    static Result fail(QString error) { return Result(false, std::move(error)); }

    bool isOk() const { return m_ok; }
    explicit operator bool() const { return m_ok; }
    const QString& error() const { return m_error; }

private:
    Result(bool ok, QString error)
        : m_ok(ok)
        , m_error(std::move(error)) {}

    bool m_ok;
    QString m_error;
};

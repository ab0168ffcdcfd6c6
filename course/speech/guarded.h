#pragma once

#include "app_export.h"
#include "base/result.h"

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>
#include <QObject>

#include <chrono>
#include <memory>
#include <optional>

// Raised once when a guarded engine request has answered.
class APP_EXPORT GuardedAnswer : public QObject {
    Q_OBJECT
signals:
    void answered();
};

namespace guard_detail {

template <typename T> struct Answer {
    GuardedAnswer signal;
    std::optional<Result<T>> result;
};

// Owns the request until it answers, which may be long after the caller gave up on it.
template <typename T>
QCoro::Task<> deliver(QCoro::Task<Result<T>> pending, std::shared_ptr<Answer<T>> answer) {
    answer->result = co_await pending;
    emit answer->signal.answered();
}

} // namespace guard_detail

// The engine's answer, or a failure when it does not come within the time limit; a late
// answer is dropped.
template <typename T>
QCoro::Task<Result<T>> withTimeout(QCoro::Task<Result<T>> pending,
                                   std::chrono::milliseconds timeout) {
    auto answer = std::make_shared<guard_detail::Answer<T>>();
    guard_detail::deliver(std::move(pending), answer);
    if (!answer->result)
        co_await qCoro(&answer->signal, &GuardedAnswer::answered, timeout);
    if (!answer->result)
        co_return Result<T>::fail(QStringLiteral("no answer within %1 ms").arg(timeout.count()));
    co_return std::move(*answer->result);
}

// The value of an engine request, or absent when it failed or did not answer in time.
template <typename T>
QCoro::Task<std::optional<T>> guarded(QCoro::Task<Result<T>> pending,
                                      std::chrono::milliseconds timeout) {
    Result<T> result = co_await withTimeout(std::move(pending), timeout);
    if (!result)
        co_return std::nullopt;
    co_return std::move(result).value();
}

// Whether a request without a value succeeded in time.
inline QCoro::Task<bool> guarded(QCoro::Task<Result<void>> pending,
                                 std::chrono::milliseconds timeout) {
    const Result<void> result = co_await withTimeout(std::move(pending), timeout);
    co_return result.isOk();
}

#pragma once

#include <QCoro/QCoroTask>

#include <optional>

// Runs the event loop until the task has finished and gives its value; unlike
// QCoro::waitFor, the value needs no default constructor (Result<void> has none).
template <typename T> T awaitTask(QCoro::Task<T> task) {
    std::optional<T> value;
    QCoro::waitFor([](QCoro::Task<T> running, std::optional<T>& out) -> QCoro::Task<> {
        out.emplace(co_await std::move(running));
    }(std::move(task), value));
    return std::move(*value);
}

#pragma once
// Awaiting on behalf of an object, for a coroutine that must itself stay awaitable.
// A continuation that only touches its object once the work is done needs none of
// this: QCoro::connect(task, context, callback) runs the callback only while the
// context lives. A coroutine that others await (a navigation, a store read) and that
// goes on after an await uses whileAlive instead and returns when it gets nothing:
//
//     const auto stored = co_await whileAlive(this, store.read(key));
//     if (!stored) // this object went away meanwhile: touch nothing of it
//         co_return;

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <optional>

// The task's result, or none when context was destroyed while it ran.
template <typename T> QCoro::Task<std::optional<T>> whileAlive(const QObject *context, QCoro::Task<T> task) {
    const QPointer<const QObject> alive(context);
    T value = co_await std::move(task);
    if (!alive)
        co_return std::nullopt;
    co_return std::optional<T>(std::move(value));
}

// Whether context still lives when the task is done.
inline QCoro::Task<bool> whileAlive(const QObject *context, QCoro::Task<> task) {
    const QPointer<const QObject> alive(context);
    co_await std::move(task);
    co_return !alive.isNull();
}

#pragma once
// The states of SimpleBloc: SimpleInitial before the first value, then
// SimpleSuccessfulState with the value and when it was published. A screen reads
// state.get<SimpleSuccessfulState>() (null before the first value).

#include <QMetaType>
#include <QtGlobal>
#include <variant>

struct SimpleInitial {
    bool operator==(const SimpleInitial &) const = default;
};

struct SimpleSuccessfulState {
    int value = 0;
    qint64 createdMs = 0; // creation time, milliseconds since the epoch
    bool operator==(const SimpleSuccessfulState &) const = default;
};

class SimpleState {
public:
    SimpleState() = default;
    SimpleState(SimpleInitial s)
        : m_value(s) {}
    SimpleState(SimpleSuccessfulState s)
        : m_value(s) {}

    template <typename T> bool is() const { return std::holds_alternative<T>(m_value); }
    template <typename T> const T *get() const { return std::get_if<T>(&m_value); }

    bool operator==(const SimpleState &) const = default;

private:
    std::variant<SimpleInitial, SimpleSuccessfulState> m_value;
};

Q_DECLARE_METATYPE(SimpleState)

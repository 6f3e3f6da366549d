#pragma once
// A value or a typed error, shaped after std::expected (C++23): records and requests
// report failures as values, so nothing throws across layers.

#include <QtGlobal>

#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

// The error side of a Result, so that Result<E, E> stays unambiguous.
template <typename E> class Unexpected {
public:
    explicit Unexpected(E error)
        : m_error(std::move(error)) {}

    const E &error() const & { return m_error; }
    E &&error() && { return std::move(m_error); }

private:
    E m_error;
};

template <typename T, typename E> class [[nodiscard]] Result {
public:
    Result(const T &value)
        : m_data(std::in_place_index<0>, value) {}
    Result(T &&value)
        : m_data(std::in_place_index<0>, std::move(value)) {}
    // Any error convertible to E, so an Unexpected built from an expression type still fits.
    template <typename G, typename = std::enable_if_t<std::is_constructible_v<E, G>>>
    Result(Unexpected<G> error)
        : m_data(std::in_place_index<1>, E(std::move(error).error())) {}

    bool hasValue() const { return m_data.index() == 0; }
    explicit operator bool() const { return hasValue(); }

    // Asking for the side that is not there is a programming error.
    const T &value() const & {
        Q_ASSERT(hasValue());
        return std::get<0>(m_data);
    }
    T &value() & {
        Q_ASSERT(hasValue());
        return std::get<0>(m_data);
    }
    T &&value() && {
        Q_ASSERT(hasValue());
        return std::get<0>(std::move(m_data));
    }
    const E &error() const & {
        Q_ASSERT(!hasValue());
        return std::get<1>(m_data);
    }
    E &&error() && {
        Q_ASSERT(!hasValue());
        return std::get<1>(std::move(m_data));
    }

    const T &operator*() const & { return value(); }
    T &operator*() & { return value(); }
    const T *operator->() const { return &value(); }
    T *operator->() { return &value(); }

    template <typename U> T valueOr(U &&fallback) const & {
        return hasValue() ? std::get<0>(m_data) : static_cast<T>(std::forward<U>(fallback));
    }

private:
    std::variant<T, E> m_data;
};

// Success without a value, or an error.
template <typename E> class [[nodiscard]] Result<void, E> {
public:
    Result() = default;
    template <typename G, typename = std::enable_if_t<std::is_constructible_v<E, G>>>
    Result(Unexpected<G> error)
        : m_error(E(std::move(error).error())) {}

    bool hasValue() const { return !m_error.has_value(); }
    explicit operator bool() const { return hasValue(); }

    const E &error() const & {
        Q_ASSERT(!hasValue());
        return *m_error;
    }

private:
    std::optional<E> m_error;
};

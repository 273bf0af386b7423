#pragma once

#include "files/Problem.h"

#include <optional>
#include <utility>
#include <variant>

// A result or the Problem that kept it from being made; the one way the core returns a
// failure (as std::expected will, once the compilers here have it). Outcome<void> is a
// success without a value. Test with `if (outcome)`, then take value() or problem().
template<typename T>
class [[nodiscard]] Outcome
{
public:
    Outcome(T value)
        : m_state(std::in_place_index<0>, std::move(value))
    { }
    Outcome(Problem problem)
        : m_state(std::in_place_index<1>, std::move(problem))
    { }

    bool ok() const { return m_state.index() == 0; }
    explicit operator bool() const { return ok(); }

    T &value() & { return std::get<0>(m_state); }
    const T &value() const & { return std::get<0>(m_state); }
    T &&value() && { return std::get<0>(std::move(m_state)); }
    T *operator->() { return &value(); }
    const T *operator->() const { return &value(); }
    T &operator*() & { return value(); }
    const T &operator*() const & { return value(); }

    // The value, or fallback where it could not be made: for callers whose fallback is as
    // good as the value (a settings file that cannot be read gives the defaults).
    T valueOr(T fallback) const & { return ok() ? value() : std::move(fallback); }
    T valueOr(T fallback) && { return ok() ? std::move(*this).value() : std::move(fallback); }

    const Problem &problem() const { return std::get<1>(m_state); }
    // The reason, empty on success: for callers that only pass the text on.
    QString reason() const { return ok() ? QString() : problem().reason; }

private:
    std::variant<T, Problem> m_state;
};

template<>
class [[nodiscard]] Outcome<void>
{
public:
    Outcome() = default;
    Outcome(Problem problem)
        : m_problem(std::move(problem))
    { }

    bool ok() const { return !m_problem.has_value(); }
    explicit operator bool() const { return ok(); }
    const Problem &problem() const { return *m_problem; }
    QString reason() const { return ok() ? QString() : m_problem->reason; }

private:
    std::optional<Problem> m_problem;
};

// Result<T>: a value or an Error. Every fallible call in the engine returns one;
// callers pass the error up unchanged.
#pragma once

#include "platform/error.h"

#include <cassert>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace qm {

template <class T>
class [[nodiscard]] Result {
public:
    Result(const T& value) : error_(Error::None) { new (&storage_) T(value); }
    Result(T&& value) : error_(Error::None) { new (&storage_) T(std::move(value)); }
    Result(Error error) : error_(error) { assert(error != Error::None); }

    Result(const Result& other) : error_(other.error_)
    {
        if (ok()) new (&storage_) T(other.value());
    }
    Result(Result&& other) noexcept(std::is_nothrow_move_constructible_v<T>) : error_(other.error_)
    {
        if (ok()) new (&storage_) T(std::move(other.value()));
    }
    Result& operator=(Result other)
    {
        reset();
        error_ = other.error_;
        if (ok()) new (&storage_) T(std::move(other.value()));
        return *this;
    }
    ~Result() { reset(); }

    bool ok() const { return error_ == Error::None; }
    explicit operator bool() const { return ok(); }
    Error error() const { return error_; }

    T& value() & { assert(ok()); return *std::launder(reinterpret_cast<T*>(&storage_)); }
    const T& value() const& { assert(ok()); return *std::launder(reinterpret_cast<const T*>(&storage_)); }
    T&& value() && { assert(ok()); return std::move(*std::launder(reinterpret_cast<T*>(&storage_))); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    T valueOr(T fallback) const& { return ok() ? value() : std::move(fallback); }

private:
    void reset()
    {
        if (ok()) value().~T();
        error_ = Error::OutOfMemory;
    }

    alignas(T) unsigned char storage_[sizeof(T)];
    Error error_;
};

// The result of a call that yields nothing but success or an error.
class [[nodiscard]] Status {
public:
    Status() = default;
    Status(Error error) : error_(error) {}

    bool ok() const { return error_ == Error::None; }
    explicit operator bool() const { return ok(); }
    Error error() const { return error_; }

private:
    Error error_ = Error::None;
};

inline Status success() { return {}; }

// The one out-of-memory policy: a module's entry point runs its work through
// this helper, and an allocation that fails there (std::bad_alloc, or a
// container asked to grow past its max_size) becomes OutOfMemory instead of an
// exception crossing into the caller's module. `body` returns a Result, a
// Status, or anything else an Error converts to.
template <class Body>
auto catchOutOfMemory(Body&& body) -> decltype(std::forward<Body>(body)())
{
    try {
        return std::forward<Body>(body)();
    } catch (const std::bad_alloc&) {
        return Error::OutOfMemory;
    } catch (const std::length_error&) {
        return Error::OutOfMemory;
    }
}

} // namespace qm

namespace qm::detail {

// The error a try helper passes up: a bare Error, or a Result's or Status's.
constexpr Error errorOf(Error error) { return error; }
template <class R>
Error errorOf(const R& result)
{
    return result.error();
}

} // namespace qm::detail

// Passes an error up unchanged: QM_TRY(error, status or result) or QM_TRY_ASSIGN(auto x, result).
#define QM_TRY(expr)                                                                   \
    do {                                                                               \
        if (const ::qm::Error qm_try_error_ = ::qm::detail::errorOf(expr);             \
            qm_try_error_ != ::qm::Error::None)                                        \
            return qm_try_error_;                                                      \
    } while (0)

#define QM_CONCAT_INNER(a, b) a##b
#define QM_CONCAT(a, b) QM_CONCAT_INNER(a, b)
#define QM_TRY_ASSIGN(decl, expr) QM_TRY_ASSIGN_IMPL(QM_CONCAT(qm_try_r_, __LINE__), decl, expr)
#define QM_TRY_ASSIGN_IMPL(tmp, decl, expr) \
    auto tmp = (expr);                      \
    if (!tmp) return tmp.error();           \
    decl = std::move(tmp).value()

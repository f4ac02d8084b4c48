// Errors as values: a command body answers either its value or one English
// sentence for the user. Nothing throws across threads.
#pragma once

#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace tv {

struct Error {
  std::string message;
};

inline Error fail(std::string message) { return Error{std::move(message)}; }

template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}
  Result(Error error) : v_(std::in_place_index<1>, std::move(error)) {}
  // Takes whatever T can be built from, so a function that answers Result<std::string> can return
  // a string literal. Error and Result are shut out so that they reach their own constructors
  // instead of being turned into a T.
  template <class U,
            class = std::enable_if_t<std::is_constructible_v<T, U&&> && !std::is_same_v<std::decay_t<U>, Error> &&
                                     !std::is_same_v<std::decay_t<U>, Result>>>
  Result(U&& value) : v_(std::in_place_index<0>, T(std::forward<U>(value))) {}

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }

  // Needs ok(): on an error std::get throws std::bad_variant_access, and so does error() on a
  // value.
  T& value() & { return std::get<0>(v_); }
  const T& value() const& { return std::get<0>(v_); }
  T&& value() && { return std::get<0>(std::move(v_)); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  const Error& error() const { return std::get<1>(v_); }
  const std::string& message() const { return error().message; }

 private:
  std::variant<T, Error> v_;
};

// Without a value there is no variant: a default-constructed one is a success, and error() can be
// read even then, giving an empty message.
template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Error error) : error_(std::move(error)), ok_(false) {}
  bool ok() const { return ok_; }
  explicit operator bool() const { return ok_; }
  const Error& error() const { return error_; }
  const std::string& message() const { return error_.message; }

 private:
  Error error_;
  bool ok_ = true;
};

using Status = Result<void>;

}  // namespace tv

// Propagate an error: TV_TRY(auto x, expr) binds x to the value or returns the error.
#define TV_CAT_(a, b) a##b
// The extra step lets __LINE__ expand to its number before ## pastes it.
#define TV_CAT(a, b) TV_CAT_(a, b)
// Expands to several statements so that decl stays in scope afterwards; it therefore cannot be the
// body of an if without braces.
#define TV_TRY_IMPL(tmp, decl, expr) \
  auto tmp = (expr);                 \
  if (!tmp.ok()) return tmp.error(); \
  decl = std::move(tmp).value()
#define TV_TRY(decl, expr) TV_TRY_IMPL(TV_CAT(tv_try_, __LINE__), decl, expr)
#define TV_CHECK(expr)                             \
  do {                                             \
    auto tv_check_ = (expr);                       \
    if (!tv_check_.ok()) return tv_check_.error(); \
  } while (0)

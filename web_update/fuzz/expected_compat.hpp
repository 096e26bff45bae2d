// Debian's clang 14 cannot use libstdc++'s std::expected (it needs newer concepts support),
// yet libFuzzer comes only with clang. The fuzz build force-includes this file: when the
// standard library offers no std::expected, it supplies the small subset this module uses.
// Normal builds (g++) never see it.
#pragma once

#include <expected>

#if !defined(__cpp_lib_expected)
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

namespace std {

template <class E>
class unexpected {
 public:
  constexpr explicit unexpected(E e) : error_(std::move(e)) {}
  constexpr const E& error() const& { return error_; }
  constexpr E&& error() && { return std::move(error_); }

 private:
  E error_;
};
template <class E>
unexpected(E) -> unexpected<E>;

template <class T>
struct is_unexpected_compat : false_type {};
template <class E>
struct is_unexpected_compat<unexpected<E>> : true_type {};

template <class T, class E>
class expected {
 public:
  expected() : v_(in_place_index<0>) {}
  template <class U = T>
  requires(is_constructible_v<T, U&&> && !is_same_v<remove_cvref_t<U>, expected> &&
           !is_unexpected_compat<remove_cvref_t<U>>::value) expected(U&& value)
      : v_(in_place_index<0>, std::forward<U>(value)) {}
  template <class G>
  expected(const unexpected<G>& u) : v_(in_place_index<1>, u.error()) {}
  template <class G>
  expected(unexpected<G>&& u) : v_(in_place_index<1>, std::move(u).error()) {}

  bool has_value() const { return v_.index() == 0; }
  explicit operator bool() const { return has_value(); }
  T& operator*() & { return std::get<0>(v_); }
  const T& operator*() const& { return std::get<0>(v_); }
  T* operator->() { return &std::get<0>(v_); }
  const T* operator->() const { return &std::get<0>(v_); }
  T& value() & { return std::get<0>(v_); }
  const E& error() const& { return std::get<1>(v_); }
  template <class U>
  T value_or(U&& fallback) const& {
    return has_value() ? **this : static_cast<T>(std::forward<U>(fallback));
  }

 private:
  variant<T, E> v_;
};

template <class E>
class expected<void, E> {
 public:
  expected() = default;
  template <class G>
  expected(const unexpected<G>& u) : error_(u.error()) {}
  template <class G>
  expected(unexpected<G>&& u) : error_(std::move(u).error()) {}

  bool has_value() const { return !error_.has_value(); }
  explicit operator bool() const { return has_value(); }
  const E& error() const& { return *error_; }

 private:
  optional<E> error_;
};

}  // namespace std
#endif

// What the WebAssembly toolchain's C++ library (LLVM 14's libc++) does not have yet, under the
// standard names, so the game's code builds unchanged: coroutines outside std::experimental,
// std::three_way_comparable, and to_chars/from_chars for floating-point numbers. Included into
// every C++ file of the web build (see cmake/Web.cmake).
#pragma once
#include <cerrno>
#include <charconv>
#include <compare>
#include <concepts>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <experimental/coroutine>
#include <system_error>
#include <type_traits>

namespace std {
using std::experimental::coroutine_handle;
using std::experimental::coroutine_traits;
using std::experimental::noop_coroutine;
using std::experimental::noop_coroutine_handle;
using std::experimental::noop_coroutine_promise;
using std::experimental::suspend_always;
using std::experimental::suspend_never;

#if !defined(__cpp_lib_three_way_comparison)
template <class T, class Cat = partial_ordering>
concept three_way_comparable = requires(const remove_reference_t<T>& a, const remove_reference_t<T>& b) {
    { a <=> b } -> convertible_to<Cat>;
    { a < b } -> convertible_to<bool>;
    { a == b } -> convertible_to<bool>;
};
#endif

namespace web_compat {
template <class F> F Parse(const char* text, char** end) {
    if constexpr (is_same_v<F, float>) return strtof(text, end);
    else if constexpr (is_same_v<F, double>) return strtod(text, end);
    else return strtold(text, end);
}

// The shortest text that reads back as the same number; `scientific` always with an exponent.
template <class F> to_chars_result ToChars(char* first, char* last, F value, bool scientific) {
    char buf[64];
    int n = 0;
    for (int precision = 1; precision <= 21; ++precision) {
        n = scientific ? snprintf(buf, sizeof buf, "%.*Le", precision - 1, static_cast<long double>(value))
                       : snprintf(buf, sizeof buf, "%.*Lg", precision, static_cast<long double>(value));
        if (Parse<F>(buf, nullptr) == value) break;
    }
    if (n < 0 || n > last - first) return {last, errc::value_too_large};
    memcpy(first, buf, static_cast<size_t>(n));
    return {first + n, errc()};
}

template <class F> from_chars_result FromChars(const char* first, const char* last, F& value) {
    // No leading blanks, '+', hexadecimal or over-long text: as the standard function.
    const char* p = first;
    if (p != last && *p == '-') ++p;
    if (p == last || !(isdigit(static_cast<unsigned char>(*p)) || *p == '.' || *p == 'i' || *p == 'I' ||
                       *p == 'n' || *p == 'N'))
        return {first, errc::invalid_argument};
    char buf[128];
    size_t len = static_cast<size_t>(last - first);
    if (len >= sizeof buf) len = sizeof buf - 1;
    memcpy(buf, first, len);
    buf[len] = 0;
    // Digits only up to an "x": "0x1p3" reads as 0, as it does with the standard function.
    if (char* x = static_cast<char*>(memchr(buf, 'x', len))) *x = 0;
    if (char* x = static_cast<char*>(memchr(buf, 'X', len))) *x = 0;
    char* end = nullptr;
    errno = 0;
    const F v = Parse<F>(buf, &end);
    if (end == buf) return {first, errc::invalid_argument};
    if (errno == ERANGE) return {first + (end - buf), errc::result_out_of_range};
    value = v;
    return {first + (end - buf), errc()};
}
} // namespace web_compat

inline to_chars_result to_chars(char* f, char* l, double v) { return web_compat::ToChars(f, l, v, false); }
inline to_chars_result to_chars(char* f, char* l, float v) { return web_compat::ToChars(f, l, v, false); }
inline to_chars_result to_chars(char* f, char* l, double v, chars_format fmt) {
    return web_compat::ToChars(f, l, v, fmt == chars_format::scientific);
}
inline to_chars_result to_chars(char* f, char* l, float v, chars_format fmt) {
    return web_compat::ToChars(f, l, v, fmt == chars_format::scientific);
}
inline from_chars_result from_chars(const char* f, const char* l, double& v, chars_format = chars_format::general) {
    return web_compat::FromChars(f, l, v);
}
inline from_chars_result from_chars(const char* f, const char* l, float& v, chars_format = chars_format::general) {
    return web_compat::FromChars(f, l, v);
}
} // namespace std

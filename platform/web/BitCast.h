// std::bit_cast for the WebAssembly builds, whose libc++ (13) does not have
// it yet; the compiler's builtin does the same. Included before every source.
#pragma once

#include <version>

#ifndef __cpp_lib_bit_cast
namespace std {
template <class To, class From>
constexpr To bit_cast(const From& from) noexcept
{
    return __builtin_bit_cast(To, from);
}
} // namespace std
#endif

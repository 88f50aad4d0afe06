// Checks of the invariants the code relies on (an index in range, a lock
// count never below zero). Active in the sanitizer build, where a broken one
// stops the program with its place; compiled out elsewhere, where the code
// goes on as it always has and the condition is not even evaluated.
#pragma once

#if defined(SWIMLAB_ASSERTIONS)
[[noreturn]] void AssertionFailed(const char* condition, const char* file, int line);
#define SWIMLAB_ASSERT(condition) ((condition) ? static_cast<void>(0) : AssertionFailed(#condition, __FILE__, __LINE__))
#else
#define SWIMLAB_ASSERT(condition) static_cast<void>(0)
#endif

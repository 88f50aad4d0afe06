// The input API's key code for a browser key position (KeyboardEvent.code).
#pragma once

#include <cstdint>

// 0 for a position the input API has no code for.
std::uint8_t InputKeyCodeForKeyPosition(const char* code);

// Untrusted text (a script's token, a command-line word) made safe to show in
// a one-line message on a terminal.
#pragma once

#include <cstddef>
#include <string>

// Bytes of the text shown; a longer text is cut and ends in "...".
constexpr std::size_t PRINTABLE_EXCERPT_BYTES = 40;

// The first PRINTABLE_EXCERPT_BYTES bytes of text, every byte outside
// printable ASCII (space … '~') written as \xNN.
std::string PrintableExcerpt(const std::string& text);

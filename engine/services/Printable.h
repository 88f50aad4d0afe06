// Untrusted text (a script's token, a command-line word, a path) made safe to
// show in a one-line message on a terminal.
#pragma once

#include <cstddef>
#include <string>

// Bytes of a word shown by PrintableExcerpt. Words of files and command
// lines (a number, a key name, a line's field) can be as long as the file's
// line or the argument; what makes them wrong shows in their start, so a
// message never grows with them.
constexpr std::size_t PRINTABLE_EXCERPT_BYTES = 40;

// The first PRINTABLE_EXCERPT_BYTES bytes of text, every byte outside
// printable ASCII (space … '~') written as \xNN; a longer text is cut and
// ends in "...".
std::string PrintableExcerpt(const std::string& text);

// The whole of a path (or of a value meant as one), so that the user can
// tell which file is meant: only bytes that could move or restyle the
// terminal are written as \xNN: control characters (C0, DEL, and C1 as
// UTF-8 writes them) and bytes that are no part of well-formed UTF-8.
// Printable UTF-8 characters and backslashes (Windows paths) stay as they
// are.
std::string PrintablePath(const std::string& path);

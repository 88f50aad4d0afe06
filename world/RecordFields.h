// The kinds of field a text record holds (the state dump's and the save's):
// each record's fields are declared once, as a function that hands every
// field's description and value to a visitor in the order written,
//     template <class V, class... R> void WorldFields(V& v, R&... r);
// so the writer, the reader with its range checks, and the restore (which
// gets a destination and a source) all go through the one declaration.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>

constexpr std::uint64_t U32_MAX = std::numeric_limits<std::uint32_t>::max();

// Whether a value is written after its name ("zoom 1") or on its own (the
// coordinates of a goal).
enum class Label { WORD, NONE };

// The word a record begins with; a record ends with its line.
struct Begin {
    const char* word;
};
// A record's index, counting up from 0 in a list of records.
struct Index {
    const char* name;
};
// A word on its own, which names the values that follow ("position x y z").
struct Word {
    const char* word;
};
// A whole number in min … max.
struct Whole {
    const char* name;
    std::uint64_t min, max;
    Label label = Label::WORD;
    const char* column = nullptr; // its column in the statistics file, if it has one
};
struct Signed {
    const char* name;
    std::int64_t min, max;
    Label label = Label::WORD;
};
// Exactly 0 or 1 in the text; in memory 0 or on.
struct Flag {
    const char* name;
    Label label = Label::WORD;
    std::uint8_t on = 1;
};
// A finite float in min … max.
struct Real {
    const char* name;
    float min, max;
    Label label = Label::WORD;
    const char* column = nullptr;
    bool finishTime = false; // empty in the statistics file when nobody finished
};
// The codes that are down in an array of count bytes: "n c1 c2 …", each code
// below count and listed once; in memory a down code holds on, the others 0.
struct Codes {
    const char* name;
    std::size_t count;
    std::uint8_t on = 1;
};

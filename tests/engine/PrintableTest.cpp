// Untrusted text in one-line messages: a word is cut to a bounded excerpt, a
// path is shown whole; both escape what could move or restyle the terminal.
#include "engine/services/Printable.h"

#include <gtest/gtest.h>

namespace {

struct Shown {
    const char* name;
    std::string text;
    std::string expected;
};

TEST(PrintablePath, KeepsTheWholePathAndEscapesOnlyControlsAndBrokenUtf8)
{
    const std::string longPath = "/tmp/" + std::string(300, 'x') + "/shot.jpg";
    const Shown cases[] = {
        {"long", longPath, longPath},
        {"spaces and quotes", "/a b/it's \"here\".png", "/a b/it's \"here\".png"},
        {"Windows", "C:\\Users\\x\\run.save", "C:\\Users\\x\\run.save"},
        {"line end", "a\nb\r.save", "a\\x0Ab\\x0D.save"},
        {"terminal sequence", "\x1b[2J\x1b]0;t\x07", "\\x1B[2J\\x1B]0;t\\x07"},
        {"NUL and DEL", std::string("a\0b\x7f", 4), "a\\x00b\\x7F"},
        {"UTF-8 letters", "donn\xC3\xA9" "es/\xE2\x82\xAC/\xF0\x9F\x90\x9F", "donn\xC3\xA9" "es/\xE2\x82\xAC/\xF0\x9F\x90\x9F"},
        {"no-break space after the C1 range", "a\xC2\xA0" "b", "a\xC2\xA0" "b"},
        {"C1 control in UTF-8", "a\xC2\x9B" "2J", "a\\xC2\\x9B2J"},
        {"C1 first", "\xC2\x80", "\\xC2\\x80"},
        {"lone continuation byte", "a\x9B" "b", "a\\x9Bb"},
        {"Latin-1 byte", "caf\xE9", "caf\\xE9"},
        {"cut sequence at the end", "a\xE2\x82", "a\\xE2\\x82"},
        {"cut sequence before ASCII", "\xE2\x82z", "\\xE2\\x82z"},
        {"overlong slash", "\xC0\xAF", "\\xC0\\xAF"},
        {"overlong three bytes", "\xE0\x80\xAF", "\\xE0\\x80\\xAF"},
        {"surrogate", "\xED\xA0\x80", "\\xED\\xA0\\x80"},
        {"past U+10FFFF", "\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},
        {"U+10FFFF", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
        {"empty", "", ""},
    };
    for (const Shown& c : cases)
        EXPECT_EQ(PrintablePath(c.text), c.expected) << c.name;
}

TEST(PrintableExcerpt, CutsAfterItsBoundAndEscapesEveryNonAsciiByte)
{
    const std::string bound(PRINTABLE_EXCERPT_BYTES, 'w');
    const Shown cases[] = {
        {"at the bound", bound, bound},
        {"one past it", bound + "z", bound + "..."},
        {"a whole line", bound + std::string(100000, 'z'), bound + "..."},
        {"escaped, not cut by its escapes", std::string(PRINTABLE_EXCERPT_BYTES - 1, 'w') + "\x1b",
         std::string(PRINTABLE_EXCERPT_BYTES - 1, 'w') + "\\x1B"},
        {"UTF-8", "\xC3\xA9", "\\xC3\\xA9"},
    };
    for (const Shown& c : cases)
        EXPECT_EQ(PrintableExcerpt(c.text), c.expected) << c.name;
}

} // namespace

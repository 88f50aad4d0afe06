#include "world/RecordText.h"

#include "engine/services/Printable.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>

void CRecordWriter::Name(const char* word)
{
    std::fputc(' ', out);
    std::fputs(word, out);
}

// Whole numbers without the formatted-output machinery: the pond's 131 072
// heights make them most of a save, which the archive writes as it goes.
void CRecordWriter::WriteWhole(std::uint64_t value)
{
    char text[24] = {' '};
    const auto end = std::to_chars(text + 1, text + sizeof text, value).ptr;
    std::fwrite(text, 1, static_cast<std::size_t>(end - text), out);
}

void CRecordWriter::WriteSigned(std::int64_t value)
{
    char text[24] = {' '};
    const auto end = std::to_chars(text + 1, text + sizeof text, value).ptr;
    std::fwrite(text, 1, static_cast<std::size_t>(end - text), out);
}

void CRecordWriter::operator()(const Real& field, float value)
{
    Named(field.label, field.name);
    std::fprintf(out, " %.9g", static_cast<double>(value));
}

void CRecordWriter::operator()(const Codes& field, const std::uint8_t* bytes)
{
    std::size_t down = 0;
    for (std::size_t i = 0; i < field.count; ++i)
        down += (bytes[i] & field.on) != 0 ? 1 : 0;
    WriteWhole(down);
    for (std::size_t i = 0; i < field.count; ++i)
        if ((bytes[i] & field.on) != 0)
            WriteWhole(i);
}

void CRecordWriter::Count(const char* word, std::size_t count)
{
    if (word)
        Name(word);
    WriteWhole(count);
}

std::vector<std::string> RecordLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

CRecordReader::CRecordReader(const std::string& text) : lines(RecordLines(text)) {}

bool CRecordReader::Fail(const std::string& what)
{
    if (error.empty())
        error = "line " + std::to_string(lineNumber) + ": " + what;
    return false;
}

bool CRecordReader::operator()(const Begin& record)
{
    if (!Ok())
        return false;
    if (next >= lines.size()) {
        lineNumber = static_cast<int>(lines.size()) + 1;
        return Fail(std::string("the file ends early, where '") + record.word + "' was expected");
    }
    lineNumber = static_cast<int>(next) + 1;
    Split(lines[next++]);
    return (*this)(Word{record.word});
}

bool CRecordReader::SkipOptional(const char* word)
{
    if (NextIs(word))
        lineNumber = static_cast<int>(++next);
    return true;
}

bool CRecordReader::NextIs(const char* word) const
{
    return Ok() && next < lines.size() && lines[next].rfind(std::string(word) + " ", 0) == 0;
}

bool CRecordReader::operator()(const Word& word)
{
    if (!Ok())
        return false;
    if (cursor >= words.size())
        return Fail(std::string(cursor == 0 ? "an empty line" : "the line ends") + " where '" + word.word +
                    "' was expected");
    if (words[cursor] != word.word)
        return Fail(std::string("expected '") + word.word + "', found '" + PrintableExcerpt(words[cursor]) + "'");
    ++cursor;
    return true;
}

bool CRecordReader::operator()(const Index& field, std::size_t expected)
{
    std::uint64_t index = 0;
    if (!Ok() || !ReadWhole(field.name, 0, U32_MAX, index))
        return false;
    if (index != expected)
        return Fail(std::string(field.name) + " " + std::to_string(index) + " where " + field.name + " " +
                    std::to_string(expected) + " was expected");
    return true;
}

bool CRecordReader::ReadWhole(const char* what, std::uint64_t min, std::uint64_t max, std::uint64_t& out)
{
    const std::string* word = Value(what);
    if (!word)
        return false;
    std::uint64_t value = 0;
    bool ok = !word->empty();
    for (char c : *word) {
        const std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
        // value * 10 + digit <= max, asked so that nothing wraps for any max.
        if (c < '0' || c > '9' || value > max / 10 || digit > max - value * 10) {
            ok = false;
            break;
        }
        value = value * 10 + digit;
    }
    if (!ok)
        return Fail(std::string(what) + " '" + PrintableExcerpt(*word) + "' is not a whole number in 0 ... " +
                    std::to_string(max));
    if (value < min)
        return Fail(std::string(what) + " " + std::to_string(value) + " is outside " + std::to_string(min) + " ... " +
                    std::to_string(max));
    out = value;
    return true;
}

bool CRecordReader::ReadSigned(const char* what, std::int64_t min, std::int64_t max, std::int64_t& out)
{
    const std::string* word = Value(what);
    if (!word)
        return false;
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(word->c_str(), &end, 10);
    const bool digitsOnly = !word->empty() && word->find_first_not_of("-0123456789") == std::string::npos;
    if (!digitsOnly || *end != '\0' || errno != 0 || value < min || value > max)
        return Fail(std::string(what) + " '" + PrintableExcerpt(*word) + "' is not a whole number in " +
                    std::to_string(min) + " ... " + std::to_string(max));
    out = value;
    return true;
}

bool CRecordReader::operator()(const Real& field, float& out)
{
    if (!Labelled(field.label, field.name))
        return false;
    const std::string* word = Value(field.name);
    if (!word)
        return false;
    errno = 0;
    char* end = nullptr;
    const float value = std::strtof(word->c_str(), &end);
    // Decimal only: strtof would take a hex float, and stop at a NUL inside the word.
    const bool decimal = word->find_first_not_of("0123456789+-.eE") == std::string::npos;
    if (word->empty() || *end != '\0' || (!decimal && std::isfinite(value)))
        return Fail(std::string(field.name) + " '" + PrintableExcerpt(*word) + "' is not a number");
    if (!std::isfinite(value))
        return Fail(std::string(field.name) + " '" + PrintableExcerpt(*word) + "' is not a finite number");
    if (value < field.min || value > field.max)
        return Fail(std::string(field.name) + " " + Number(value) + " is outside " + Number(field.min) + " ... " +
                    Number(field.max));
    out = value;
    return true;
}

bool CRecordReader::operator()(const Codes& field, std::uint8_t* bytes)
{
    std::uint64_t n = 0;
    if (!Ok() || !ReadWhole(field.name, 0, field.count, n))
        return false;
    for (std::uint64_t i = 0; i < n; ++i) {
        std::uint64_t code = 0;
        if (!ReadWhole(field.name, 0, field.count - 1, code))
            return false;
        if (bytes[code] != 0)
            return Fail(std::string(field.name) + " " + std::to_string(code) + " is listed twice");
        bytes[code] = field.on;
    }
    return true;
}

bool CRecordReader::Count(const char* name, std::uint64_t max, std::size_t& count)
{
    std::uint64_t value = 0;
    if (!Ok() || !ReadWhole(name, 0, max, value))
        return false;
    count = static_cast<std::size_t>(value);
    return true;
}

bool CRecordReader::LineEnd()
{
    if (!Ok())
        return false;
    if (cursor < words.size())
        return Fail("unexpected '" + PrintableExcerpt(words[cursor]) + "' at the end of the line");
    return true;
}

std::string CRecordReader::Number(float value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    return text;
}

void CRecordReader::Split(const std::string& line)
{
    words.clear();
    cursor = 0;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r'))
            ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
            ++i;
        if (i > start)
            words.push_back(line.substr(start, i - start));
    }
}

const std::string* CRecordReader::Value(const char* what)
{
    if (cursor >= words.size()) {
        Fail(std::string("the line ends where ") + what + " was expected");
        return nullptr;
    }
    return &words[cursor++];
}

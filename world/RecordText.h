// Records as text, one per line, fields separated by one space, floats as
// %.9g (they read back bit for bit), flags 0/1: the writer and the reader of
// the fields that world/RecordFields.h describes, for the state dump and the
// save alike. Both are visitors for the records' field declarations.
#pragma once

#include "world/RecordFields.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class CRecordWriter {
public:
    explicit CRecordWriter(std::FILE* out) : out(out) {}

    void operator()(const Begin& record) { std::fputs(record.word, out); }
    void operator()(const Index&, std::size_t index) { WriteWhole(index); }
    void operator()(const Word& word) { Name(word.word); }
    template <typename T>
    void operator()(const Whole& field, const T& value)
    {
        Named(field.label, field.name);
        WriteWhole(static_cast<std::uint64_t>(value));
    }
    template <typename T>
    void operator()(const Signed& field, const T& value)
    {
        Named(field.label, field.name);
        WriteSigned(static_cast<std::int64_t>(value));
    }
    template <typename T>
    void operator()(const Flag& field, const T& value)
    {
        Named(field.label, field.name);
        std::fputs((static_cast<unsigned>(value) & field.on) != 0 ? " 1" : " 0", out);
    }
    void operator()(const Real& field, float value);
    void operator()(const Codes& field, const std::uint8_t* bytes);
    // A count of the records that follow, or of the codes in a list.
    void Count(const char* word, std::size_t count);
    void LineEnd() { std::fputc('\n', out); }

private:
    void Name(const char* word);
    void Named(Label label, const char* name)
    {
        if (label == Label::WORD)
            Name(name);
    }
    void WriteWhole(std::uint64_t value);
    void WriteSigned(std::int64_t value);

    std::FILE* out;
};

// The text's lines without their '\n' ends; a last line without one counts too.
std::vector<std::string> RecordLines(const std::string& text);

// Reads records line by line and word by word. The first fault ends the
// reading: error holds "line N: <what>", and every later call does nothing.
class CRecordReader {
public:
    explicit CRecordReader(const std::string& text);

    bool Ok() const { return error.empty(); }
    bool Fail(const std::string& what);
    bool AtEnd() const { return next >= lines.size(); }
    int LineNumber() const { return lineNumber; }

    // The next line, which must begin with the record's word.
    bool operator()(const Begin& record);
    // Passes over the next line when it is the record named word, which older
    // files may lack; true, to chain with the reads.
    bool SkipOptional(const char* word);
    // Whether the next line is the record named word (an optional record).
    bool NextIs(const char* word) const;
    bool operator()(const Index& field, std::size_t expected);
    bool operator()(const Word& word);
    template <typename T>
    bool operator()(const Whole& field, T& out)
    {
        std::uint64_t value = 0;
        if (!Labelled(field.label, field.name) || !ReadWhole(field.name, field.min, field.max, value))
            return false;
        out = static_cast<T>(value);
        return true;
    }
    template <typename T>
    bool operator()(const Signed& field, T& out)
    {
        std::int64_t value = 0;
        if (!Labelled(field.label, field.name) || !ReadSigned(field.name, field.min, field.max, value))
            return false;
        out = static_cast<T>(value);
        return true;
    }
    template <typename T>
    bool operator()(const Flag& field, T& out)
    {
        std::uint64_t value = 0;
        if (!Labelled(field.label, field.name) || !ReadWhole(field.name, 0, 1, value))
            return false;
        out = static_cast<T>(value != 0 ? field.on : 0);
        return true;
    }
    bool operator()(const Real& field, float& out);
    bool operator()(const Codes& field, std::uint8_t* bytes);
    // A count of the records that follow, at most max.
    bool Count(const char* name, std::uint64_t max, std::size_t& count);
    bool LineEnd();

    // A float as the messages print it.
    static std::string Number(float value);

    std::string error;

private:
    void Split(const std::string& line);
    const std::string* Value(const char* what);
    bool Labelled(Label label, const char* name) { return Ok() && (label == Label::NONE || (*this)(Word{name})); }
    bool ReadWhole(const char* what, std::uint64_t min, std::uint64_t max, std::uint64_t& out);
    bool ReadSigned(const char* what, std::int64_t min, std::int64_t max, std::int64_t& out);

    std::vector<std::string> lines;
    std::size_t next = 0;
    int lineNumber = 0;
    std::vector<std::string> words;
    std::size_t cursor = 0;
};

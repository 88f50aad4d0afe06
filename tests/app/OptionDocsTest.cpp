// The options and exit status tables of docs/options.md, the mouse table of
// docs/controls.md and the manual page's
// OPTIONS, KEYS and EXIT STATUS sections are made from the option table and
// the controls table; with SWIMLAB_UPDATE_DOCS set (scripts/update-docs.sh)
// these tests rewrite them instead. Also: the table's conflicts are the
// parser's.
#include "app/OptionTable.h"
#include "platform/ControlKeys.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <vector>

namespace {

const std::filesystem::path OPTIONS = std::filesystem::path(SWIMLAB_SOURCE_DIR) / "docs" / "options.md";
const std::filesystem::path CONTROLS = std::filesystem::path(SWIMLAB_SOURCE_DIR) / "docs" / "controls.md";
const std::filesystem::path MANUAL = std::filesystem::path(SWIMLAB_SOURCE_DIR) / "packaging" / "swimlab.1";

bool UpdatingDocs() { return std::getenv("SWIMLAB_UPDATE_DOCS") != nullptr; }

std::string ReadText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> Words(const char* text)
{
    std::istringstream in(text);
    return {std::istream_iterator<std::string>(in), {}};
}

// The options a row cannot be combined with, named on either row.
std::vector<std::string> ConflictsOf(const ProgramOption& option)
{
    std::vector<std::string> names = Words(option.conflicts);
    for (const ProgramOption& other : PROGRAM_OPTIONS)
        for (const std::string& name : Words(other.conflicts))
            if (name == option.name)
                names.push_back(other.name);
    return names;
}

// "a", "a or b", "a, b or c", each as code.
template <typename Quote>
std::string NameList(const std::vector<std::string>& names, Quote quote)
{
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i)
        text += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + quote(names[i]);
    return text;
}

constexpr const char* ARCHIVE_BUILDS = "only in builds with SQLite (the Linux ones; not Windows or the browser)";

std::string OptionLabel(const ProgramOption& option)
{
    return std::string(option.name) + (option.value ? std::string(" ") + option.value : "");
}

std::string MarkdownCell(const std::string& text)
{
    std::string cell;
    for (const char c : text) {
        if (c == '|' || c == '<' || c == '>')
            cell += '\\';
        cell += c;
    }
    return cell;
}

std::string Code(const std::string& text) { return "`" + text + "`"; }

std::string ReferenceOptionsTable()
{
    std::string table = "| option | default | meaning |\n|---|---|---|\n";
    for (const ProgramOption& option : PROGRAM_OPTIONS) {
        std::string meaning = option.reference;
        if (const std::vector<std::string> conflicts = ConflictsOf(option); !conflicts.empty())
            meaning += "; not with " + NameList(conflicts, Code);
        if (option.builds == OptionBuilds::ARCHIVE)
            meaning += std::string("; ") + ARCHIVE_BUILDS;
        table += "| " + Code(OptionLabel(option)) + (option.shortName ? ", " + Code(option.shortName) : "") + " | " +
                 MarkdownCell(option.defaultText) + " | " + MarkdownCell(meaning) + " |\n";
    }
    return table;
}

std::string ReferenceMouseTable()
{
    std::string table = "| mouse | when | what it does |\n|---|---|---|\n";
    for (const MouseControl& mouse : MOUSE_CONTROLS)
        table += "| " + MarkdownCell(mouse.action) + " | " + ControlPhaseName(mouse.phase) + " | " +
                 MarkdownCell(mouse.help) + " |\n";
    return table;
}

std::string ReferenceExitStatusTable()
{
    std::string table = "| status | meaning |\n|---|---|\n";
    for (const ExitStatus& status : EXIT_STATUSES)
        table += "| " + std::string(status.status) + " | " + MarkdownCell(status.meaning) + " |\n";
    return table;
}

// Markdown's `code` as bold, the characters roff gives a meaning escaped.
std::string Roff(const std::string& text)
{
    std::string roff;
    bool code = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '`') {
            roff += (code = !code) ? "\\fB" : "\\fR";
        } else if (c == '-') {
            roff += "\\-";
        } else if (c == '\\') {
            roff += "\\e";
        } else if (text.compare(i, 3, "…") == 0) {
            roff += "...";
            i += 2;
        } else {
            roff += c;
        }
    }
    return roff;
}

// A sentence of its own: capitalised, with a full stop.
std::string Sentence(std::string text)
{
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z')
        text[0] = static_cast<char>(text[0] - 'a' + 'A');
    return text + ".";
}

std::string ManualOptions()
{
    std::string text;
    for (const ProgramOption& option : PROGRAM_OPTIONS) {
        text += ".TP\n";
        const std::string name = (option.shortName ? Roff(option.shortName) + ", " : "") + Roff(option.name);
        text += option.value ? ".BI \"" + name + " \" \"" + Roff(option.value) + "\"\n" : ".B " + name + "\n";
        text += Roff(Sentence(option.reference)) + "\n";
        if (*option.defaultText)
            text += Roff(Sentence(std::string("default: ") + option.defaultText)) + "\n";
        if (const std::vector<std::string> conflicts = ConflictsOf(option); !conflicts.empty())
            text += Roff(Sentence("not with " + NameList(conflicts, [](const std::string& n) { return n; }))) + "\n";
        if (option.builds == OptionBuilds::ARCHIVE)
            text += Roff(Sentence(ARCHIVE_BUILDS)) + "\n";
    }
    return text;
}

std::string ManualKeys()
{
    std::string text;
    for (const ControlKey& key : CONTROL_KEYS)
        text += ".TP\n.B " + Roff(key.name) + "\n" + Roff(Sentence(key.help)) + "\n" +
                Sentence(std::string(ControlPhaseName(key.phase)) + "; code " + std::to_string(key.code) +
                         " in input scripts") +
                "\n";
    for (const MouseControl& mouse : MOUSE_CONTROLS)
        text += ".TP\n.B " + Roff(mouse.action) + "\n" + Roff(Sentence(mouse.help)) + "\n" +
                Sentence(ControlPhaseName(mouse.phase)) + "\n";
    return text;
}

std::string ManualExitStatus()
{
    std::string text;
    for (const ExitStatus& status : EXIT_STATUSES)
        text += ".TP\n.B " + Roff(status.status) + "\n" + Roff(Sentence(status.meaning)) + "\n";
    return text;
}

// The part of text from the end of begin up to end: the lines a generated
// section takes. npos when begin is missing.
std::pair<std::size_t, std::size_t> Section(const std::string& text, const std::string& begin,
                                            const std::string& end)
{
    const std::size_t start = text.find(begin);
    if (start == std::string::npos)
        return {std::string::npos, 0};
    const std::size_t from = start + begin.size();
    const std::size_t to = text.find(end, from);
    return {from, to == std::string::npos ? text.size() : to};
}

// Checks (or, updating, rewrites) one generated section of a file.
void ExpectSection(const std::filesystem::path& path, const std::string& begin, const std::string& end,
                   const std::string& expected)
{
    std::string text = ReadText(path);
    const auto [from, to] = Section(text, begin, end);
    ASSERT_NE(from, std::string::npos) << path << " has no " << begin;
    if (UpdatingDocs()) {
        text.replace(from, to - from, expected);
        std::ofstream(path, std::ios::binary) << text;
        return;
    }
    EXPECT_EQ(text.substr(from, to - from), expected)
        << path << ": the section after " << begin << " should be (scripts/update-docs.sh)\n"
        << expected;
}

TEST(OptionDocs, TheReferenceListsEveryOptionMouseActionAndExitStatus)
{
    // A table runs from its heading row up to the blank line after it.
    auto table = [](const std::string& text, const std::string& heading) {
        return text.substr(heading.size(), text.size() - heading.size() - 1);
    };
    ExpectSection(OPTIONS, "\n\n| option |", "\n\n", table(ReferenceOptionsTable(), "| option |"));
    ExpectSection(CONTROLS, "\n\n| mouse |", "\n\n", table(ReferenceMouseTable(), "| mouse |"));
    ExpectSection(OPTIONS, "\n\n| status |", "\n\n", table(ReferenceExitStatusTable(), "| status |"));
}

TEST(OptionDocs, TheManualPageListsEveryOptionKeyAndExitStatus)
{
    ExpectSection(MANUAL, ".SH OPTIONS\n", ".PP\n", ManualOptions());
    ExpectSection(MANUAL, ".SH KEYS\n", ".SH ", ManualKeys());
    ExpectSection(MANUAL, ".SH EXIT STATUS\n", ".SH ", ManualExitStatus());
}

// What each section must name, whatever its wording: a row missing from the
// generators would otherwise go unnoticed with the files made from them.
TEST(OptionDocs, TheGeneratedSectionsNameEveryRow)
{
    const std::string reference = ReferenceOptionsTable() + ReferenceMouseTable() + ReferenceExitStatusTable();
    const std::string manual = ManualOptions() + ManualKeys() + ManualExitStatus();
    for (const ProgramOption& option : PROGRAM_OPTIONS) {
        EXPECT_NE(reference.find("| " + Code(OptionLabel(option))), std::string::npos) << option.name;
        EXPECT_NE(manual.find(Roff(option.name) + (option.value ? " \" " : "\n")), std::string::npos) << option.name;
    }
    EXPECT_NE(reference.find("`-h`"), std::string::npos);
    EXPECT_NE(manual.find(".B \\-h, \\-\\-help\n"), std::string::npos) << manual;
    for (const ControlKey& key : CONTROL_KEYS)
        EXPECT_NE(manual.find(".B " + std::string(key.name) + "\n"), std::string::npos) << key.name;
    for (const char* study : {"Left", "Right", "Tab", "A", "middle click"})
        EXPECT_NE(manual.find(".B " + std::string(study) + "\n"), std::string::npos) << study;
    for (const char* status : {"0", "1", "2", "128 + N"}) {
        EXPECT_NE(reference.find("| " + std::string(status) + " | "), std::string::npos) << status;
        EXPECT_NE(manual.find(".B " + std::string(status) + "\n"), std::string::npos) << status;
    }
}

// The usage gives each row its lines, the text in one column beside the
// option and its value; --generation is told in --replay's text.
TEST(OptionDocs, TheUsageListsEveryOptionInItsColumn)
{
    const std::string usage = ProgramUsage();
    for (const char* lines : {
             "\n  --headless           run with no window and no display (default: a window)\n  --frames N  ",
             "\n  --dump-state FILE    when --frames or a headless run's end closes it, write the world's state\n"
             "                       (default: none)\n",
             "\n  --export-genome ID FILE  write the genome of creature ID (G.I) of --load SAVE or --replay "
             "ARCHIVE\n                       and end (default: none)\n",
             "\n  --help               show this text\n",
         })
        EXPECT_NE(usage.find(lines), std::string::npos) << lines << "\nin\n" << usage;
    EXPECT_EQ(usage.rfind("usage: swimlab [options]   (a value follows its option", 0), 0u);
    EXPECT_EQ(usage.back(), '\n');
    for (const ProgramOption& option : PROGRAM_OPTIONS) {
        const std::string label = "\n  " + OptionLabel(option) + " ";
        EXPECT_EQ(usage.find(label) != std::string::npos, option.usage != nullptr) << option.name;
        EXPECT_NE(usage.find(option.name), std::string::npos) << option.name;
    }
}

// A value each option accepts, with the options it needs beside it.
const std::map<std::string, std::vector<const char*>> SAMPLES = {
    {"--seed", {"--seed", "3"}},
    {"--generations", {"--generations", "3"}},
    {"--load", {"--load", "a.save"}},
    {"--plant", {"--plant", "g.txt"}},
    {"--replay", {"--replay", "a.sqlite", "--generation", "2"}},
    {"--archive", {"--archive", "b.sqlite"}},
    {"--set", {"--set", "population=32"}},
    {"--experiment", {"--experiment", "e.ini"}},
    {"--follow", {"--follow", "1", "--replay", "a.sqlite", "--generation", "2"}},
    {"--export-genome", {"--export-genome", "1.2", "g.txt", "--load", "a.save"}},
};

// Every pair the table calls a conflict is refused by the parser, with a
// reason that names both; and every option named is a row.
TEST(OptionDocs, EveryConflictOfTheTableIsRefused)
{
    std::set<std::string> names;
    for (const ProgramOption& option : PROGRAM_OPTIONS)
        names.insert(option.name);
    int pairs = 0;
    for (const ProgramOption& option : PROGRAM_OPTIONS)
        for (const std::string& other : Words(option.conflicts)) {
            ASSERT_TRUE(names.count(other)) << option.name << " names " << other;
            ASSERT_TRUE(SAMPLES.count(option.name) && SAMPLES.count(other)) << option.name << ", " << other;
            // The options a sample needs may be the other's own: each is given once.
            std::vector<const char*> argv = {"swimlab"};
            std::set<std::string> given;
            for (const std::string& name : {std::string(option.name), other}) {
                const std::vector<const char*>& words = SAMPLES.at(name);
                for (std::size_t i = 0; i < words.size();) {
                    const ProgramOption* row = FindProgramOption(words[i]);
                    ASSERT_NE(row, nullptr) << words[i];
                    const std::size_t count = 1 + static_cast<std::size_t>(ValueWordCount(*row));
                    if (given.insert(words[i]).second)
                        argv.insert(argv.end(), words.begin() + static_cast<std::ptrdiff_t>(i),
                                    words.begin() + static_cast<std::ptrdiff_t>(i + count));
                    i += count;
                }
            }
            ProgramOptions parsed;
            std::string error;
            EXPECT_FALSE(ParseProgramOptions(static_cast<int>(argv.size()), argv.data(), parsed, error))
                << option.name << " with " << other;
            EXPECT_NE(error.find(option.name), std::string::npos) << error;
            EXPECT_NE(error.find(other), std::string::npos) << error;
            ++pairs;
        }
    EXPECT_GT(pairs, 0);
    // Each sample alone is a command line the parser takes.
    for (const auto& [name, words] : SAMPLES) {
        std::vector<const char*> argv = {"swimlab"};
        argv.insert(argv.end(), words.begin(), words.end());
        ProgramOptions parsed;
        std::string error;
        EXPECT_TRUE(ParseProgramOptions(static_cast<int>(argv.size()), argv.data(), parsed, error)) << name << ": " << error;
    }
}

} // namespace

// The evolution's parameters a run sets: --set NAME=VALUE on the command
// line and the [Evolution] section of an --experiment file, each name once.
#pragma once

#include "world/Parameters.h"

#include <cstdint>
#include <string>
#include <vector>

struct ParameterSetting {
    const ParameterInfo* info;
    std::string value; // checked: SetParameter takes it
};

// Adds NAME=VALUE (the text of one --set) to the settings; false with a
// one-line reason for a text that is not NAME=VALUE, an unknown name, a bad
// value or a name set before.
bool AddParameterSetting(const std::string& text, std::vector<ParameterSetting>& settings, std::string& error);
// Reads the experiment file's settings into settings, which may hold some
// already (a name in both is refused); false with a one-line reason ("line
// N: ...") when the file cannot be read, is no text, holds another section
// than [Evolution], a line that is neither a section, NAME=VALUE nor a
// comment, a setting before the section, or one AddParameterSetting refuses.
// A leading UTF-8 BOM is skipped; LF, CRLF and CR end lines.
bool ReadExperimentFile(const std::string& path, std::vector<ParameterSetting>& settings, std::string& error);
void ApplyParameterSettings(const std::vector<ParameterSetting>& settings, EvolutionParameters& parameters);
// The parameters' lines of --help: name, meaning, unit, range and default.
std::string ParameterHelp();

// The experiment file that goes with a statistics file FILE.csv: FILE.csv.ini.
std::string ExperimentFileOf(const std::string& statisticsPath);
// Every parameter as the experiment file's section: "[Evolution]", then one
// NAME=VALUE line each, in the table's order.
std::string ExperimentText(const EvolutionParameters& parameters);
// Writes the run's parameters as an experiment file (--experiment reads it
// back to the same floats), the run's seed and a fork in comments, and the
// genome file --plant planted (plantFile, empty for none) as a [Planted]
// section of comment lines, which --experiment refuses; whole or not at all.
// False with the file's name and the reason.
bool WriteExperimentFile(const std::string& path, std::uint32_t seed, const EvolutionParameters& parameters,
                         const RunFork& fork, const std::string& plantFile, std::string& error);

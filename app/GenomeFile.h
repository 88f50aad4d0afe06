// A creature's genome as a small text file ("swimlab-genome 1", README.md,
// "Genome files"): its colour, size and fins (angle and power), for
// --export-genome and --plant.
#pragma once

#include "creature/Creature.h"

#include <string>

class CWorld;

constexpr const char* GENOME_HEADER = "swimlab-genome 1";

// "G.I" as the archive writes ids; false when text is not one of a generation 1 … 100000.
bool ParseCreatureId(const std::string& text, CreatureId& out);

// Written whole or not at all; false with the reason.
bool WriteGenomeFile(const char* path, const CCreature& creature, std::string& error);
// The file's text, as WriteGenomeFile writes it; empty when there was no memory for it.
std::string GenomeText(const CCreature& creature);
// Reads and checks a genome into a new creature; false with one line ("line N: <what>").
bool ReadGenomeFile(const char* path, CCreature& out, std::string& error);
// The genome in place of creature 0's: its colour, size and fins; where it
// lies and everything else stay.
void PlantGenome(const CCreature& genome, CWorld& world);
// The creature of that id in a save (format 2) or an archive; false with one line.
bool FindGenome(const std::string& source, const CreatureId& id, CCreature& out, std::string& error);

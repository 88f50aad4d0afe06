// A strict check of Targa files before they reach the image decoder, which
// trusts headers: it reports success on truncated data (leaving pixels
// uninitialised), ignores the right-to-left bit and misreads a colour map
// whose first index is not 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct TgaImageInfo {
    int width = 0, height = 0;
    bool hasAlpha = false;    // 32-bit pixels or 32-bit colour-map entries
    bool rightToLeft = false; // columns stored from the right
    int mapFirst = 0;         // index of the first colour-map entry
};

// True when the file is a Targa image we decode, and every byte the decoder
// will read is there: uncompressed or run-length encoded; 24- or 32-bit true
// colour, 8-bit greyscale, or 8-bit indices into a map of 24- or 32-bit
// entries with every index inside the map; sides 1 … maxSide; either origin,
// either direction, no interleaving.
bool CheckTarga(const std::uint8_t* data, std::size_t size, int maxSide, TgaImageInfo* info);

// A copy of a checked colour-mapped file whose map starts at index 0 (the
// entries below the first index are black), so that the decoder's reading of
// the map is right.
std::vector<std::uint8_t> RebaseColourMap(const std::uint8_t* data, std::size_t size);

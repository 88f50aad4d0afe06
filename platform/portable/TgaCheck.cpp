#include "platform/portable/TgaCheck.h"

#include <algorithm>

namespace {

constexpr std::size_t HEADER_SIZE = 18;

enum ImageType : std::uint8_t {
    COLOUR_MAPPED = 1,
    TRUE_COLOUR = 2,
    GREY = 3,
    RUN_LENGTH = 8, // added to the three above
};

constexpr std::uint8_t RIGHT_TO_LEFT = 0x10;
constexpr std::uint8_t INTERLEAVE_MASK = 0xC0;
constexpr int MAX_INDEX = 255; // 8-bit indices

struct Header {
    int idLength, mapType, imageType, mapFirst, mapLength, mapBits, width, height, bits, descriptor;
};

int Read16(const std::uint8_t* p) { return p[0] | (p[1] << 8); }

Header ReadHeader(const std::uint8_t* p)
{
    return {p[0], p[1], p[2], Read16(p + 3), Read16(p + 5), p[7], Read16(p + 12), Read16(p + 14), p[16], p[17]};
}

// Walks the pixel data from `offset`, checking that every pixel is there and,
// for colour-mapped images, that every index lies in [first, end).
bool CheckPixels(const std::uint8_t* data, std::size_t size, std::size_t offset, std::size_t pixels,
                 std::size_t pixelBytes, bool runLength, bool indexed, int first, int end)
{
    auto indexOk = [&](std::size_t at) { return !indexed || (data[at] >= first && data[at] < end); };
    if (!runLength) {
        if (size - offset < pixels * pixelBytes)
            return false;
        for (std::size_t i = 0; indexed && i < pixels; ++i)
            if (!indexOk(offset + i))
                return false;
        return true;
    }
    std::size_t done = 0;
    while (done < pixels) {
        if (offset >= size)
            return false;
        const std::uint8_t packet = data[offset++];
        const std::size_t count = (packet & 0x7F) + 1u;
        const bool run = (packet & 0x80) != 0;
        // A packet running past the last pixel is cut there, as the decoder does.
        const std::size_t used = std::min(count, pixels - done);
        const std::size_t values = run ? 1 : used;
        if (size - offset < values * pixelBytes)
            return false;
        for (std::size_t i = 0; indexed && i < values; ++i)
            if (!indexOk(offset + i))
                return false;
        offset += values * pixelBytes;
        done += used;
    }
    return true;
}

} // namespace

bool CheckTarga(const std::uint8_t* data, std::size_t size, int maxSide, TgaImageInfo* info)
{
    if (!data || size < HEADER_SIZE)
        return false;
    const Header h = ReadHeader(data);
    const bool runLength = h.imageType > RUN_LENGTH;
    const int type = runLength ? h.imageType - RUN_LENGTH : h.imageType;
    if (type != COLOUR_MAPPED && type != TRUE_COLOUR && type != GREY)
        return false;
    if (h.width < 1 || h.height < 1 || h.width > maxSide || h.height > maxSide)
        return false;
    if (h.descriptor & INTERLEAVE_MASK)
        return false;

    const bool indexed = type == COLOUR_MAPPED;
    std::size_t mapBytes = 0;
    bool hasAlpha = false;
    if (indexed) {
        if (h.mapType != 1 || h.bits != 8 || h.mapLength < 1 || (h.mapBits != 24 && h.mapBits != 32))
            return false;
        if (h.mapFirst > MAX_INDEX)
            return false;
        mapBytes = static_cast<std::size_t>(h.mapLength) * (h.mapBits / 8);
        hasAlpha = h.mapBits == 32;
    } else {
        // The decoder refuses a map beside true-colour or grey pixels; so do we.
        if (h.mapType != 0)
            return false;
        if (type == TRUE_COLOUR && h.bits != 24 && h.bits != 32)
            return false;
        if (type == GREY && h.bits != 8)
            return false;
        hasAlpha = h.bits == 32;
    }

    const std::size_t offset = HEADER_SIZE + static_cast<std::size_t>(h.idLength) + mapBytes;
    if (offset > size)
        return false;
    const std::size_t pixels = static_cast<std::size_t>(h.width) * static_cast<std::size_t>(h.height);
    const int mapEnd = h.mapFirst + h.mapLength;
    if (!CheckPixels(data, size, offset, pixels, static_cast<std::size_t>(h.bits / 8), runLength, indexed,
                     h.mapFirst, mapEnd))
        return false;

    if (info) {
        info->width = h.width;
        info->height = h.height;
        info->hasAlpha = hasAlpha;
        info->rightToLeft = (h.descriptor & RIGHT_TO_LEFT) != 0;
        info->mapFirst = indexed ? h.mapFirst : 0;
    }
    return true;
}

std::vector<std::uint8_t> RebaseColourMap(const std::uint8_t* data, std::size_t size)
{
    const Header h = ReadHeader(data);
    const std::size_t entryBytes = static_cast<std::size_t>(h.mapBits / 8);
    // Only entries an 8-bit index can reach are kept.
    const int kept = std::min(h.mapLength, MAX_INDEX + 1 - h.mapFirst);
    const std::size_t mapAt = HEADER_SIZE + static_cast<std::size_t>(h.idLength);
    const std::size_t pixelsAt = mapAt + static_cast<std::size_t>(h.mapLength) * entryBytes;

    std::vector<std::uint8_t> out(data, data + mapAt);
    const int length = h.mapFirst + kept;
    out[3] = out[4] = 0;
    out[5] = static_cast<std::uint8_t>(length & 0xFF);
    out[6] = static_cast<std::uint8_t>(length >> 8);
    out.insert(out.end(), static_cast<std::size_t>(h.mapFirst) * entryBytes, std::uint8_t{0});
    out.insert(out.end(), data + mapAt, data + mapAt + static_cast<std::size_t>(kept) * entryBytes);
    out.insert(out.end(), data + pixelsAt, data + size);
    return out;
}

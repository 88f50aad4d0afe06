#include "engine/services/BitmapFont.h"

#include "engine/graphics/BitmapManager.h"
#include "engine/graphics/Texture.h"
#include "engine/services/FileFunctions.h"

#include <climits>
#include <cmath>
#include <cstring>

namespace {

// The scanner's cursor: input ends at end or at a zero byte.
struct ScanCursor {
    const char* p;
    const char* end;

    bool AtEnd() const { return p >= end || *p == '\0'; }
    char Peek() const { return *p; }

    void SkipSpace()
    {
        while (!AtEnd() && (*p == ' ' || (*p >= '\t' && *p <= '\r')))
            ++p;
    }

    // "%d": optional white space, an optional sign, at least one digit.
    // Values beyond the int range saturate, as the C library's conversion does.
    bool ReadInt(int* value)
    {
        SkipSpace();
        bool negative = false;
        if (!AtEnd() && (Peek() == '+' || Peek() == '-')) {
            negative = Peek() == '-';
            ++p;
        }
        if (AtEnd() || Peek() < '0' || Peek() > '9')
            return false;
        long long magnitude = 0;
        while (!AtEnd() && Peek() >= '0' && Peek() <= '9') {
            if (magnitude <= INT_MAX)
                magnitude = magnitude * 10 + (Peek() - '0');
            ++p;
        }
        if (negative)
            *value = magnitude > static_cast<long long>(INT_MAX) + 1 ? INT_MIN : static_cast<int>(-magnitude);
        else
            *value = magnitude > INT_MAX ? INT_MAX : static_cast<int>(magnitude);
        return true;
    }
};

} // namespace

bool ScanGlyphMetricsLine(const char* text, const char* end, GlyphMetricsLine* line)
{
    ScanCursor cursor{text, end};
    if (cursor.AtEnd())
        return false;
    const unsigned char code = static_cast<unsigned char>(cursor.Peek());
    ++cursor.p;
    cursor.SkipSpace();
    if (cursor.AtEnd() || cursor.Peek() != '=')
        return false;
    ++cursor.p;
    int fields[4];
    for (int& field : fields)
        if (!cursor.ReadInt(&field))
            return false;
    *line = {code, fields[0], fields[1], fields[2], fields[3]};
    return true;
}

CBitmapFont::CBitmapFont(const char* fontName)
    : CResource(fontName), glyphs(std::make_unique<GlyphInfo[]>(FONT_GLYPH_COUNT))
{
    if (currentBitmapManager != nullptr)
        texture = currentBitmapManager->AddBitmap(name.get(), BITMAP_FROM_FILE_FORMAT, BITMAP_FROM_FILE_SIDE,
                                                  BITMAP_FROM_FILE_SIDE);
    LoadMetrics(name.get());
}

CBitmapFont::~CBitmapFont()
{
    if (currentBitmapManager != nullptr && texture != nullptr)
        currentBitmapManager->Release(texture);
}

bool CBitmapFont::LoadMetrics(const char* metricsName)
{
    spaceWidth = 0.0f;
    lineHeight = 0.0f;
    if (metricsName == nullptr)
        metricsName = name.get();
    if (metricsName == nullptr)
        return false;

    char path[FILE_PATH_BUFFER];
    JoinFileName(path, sizeof path, nullptr, metricsName, FONT_METRICS_EXTENSION);
    metricsTime = FileModificationTime(path);

    std::unique_ptr<char[]> data;
    std::size_t size = 0;
    if (!LoadFileParts(nullptr, metricsName, FONT_METRICS_EXTENSION, &data, &size))
        return false;
    ParseMetrics(data.get(), size);
    return true;
}

void CBitmapFont::ParseMetrics(const char* data, std::size_t size)
{
    const char* const end = data + size;
    long long count = 0;
    long long sum = 0;
    const char* lineStart = data;
    while (lineStart < end) {
        GlyphMetricsLine line;
        if (!ScanGlyphMetricsLine(lineStart, end, &line))
            break;
        if (line.code < FONT_GLYPH_COUNT) {
            // Extents in 64 bits: a width of INT_MIN must not overflow.
            glyphs[line.code] = {line.x, line.y, static_cast<std::int32_t>(static_cast<long long>(line.width) - 1),
                                 static_cast<std::int32_t>(static_cast<long long>(line.height) - 1),
                                 static_cast<float>(line.width) * refWidthInv};
            lineHeight = std::fmax(lineHeight, static_cast<float>(line.height));
            sum += line.width;
            count += 1;
        }
        const void* lineFeed = std::memchr(lineStart, '\n', static_cast<std::size_t>(end - lineStart));
        if (lineFeed == nullptr)
            break;
        lineStart = static_cast<const char*>(lineFeed) + 1;
    }
    if (count > 0)
        spaceWidth = static_cast<float>(sum) / static_cast<float>(count);
    spaceWidth = std::trunc(spaceWidth) * refWidthInv;
    lineHeight = std::trunc(lineHeight) * refHeightInv;
}

bool CBitmapFont::Refresh()
{
    if (name == nullptr)
        return false;
    char path[FILE_PATH_BUFFER];
    JoinFileName(path, sizeof path, nullptr, name.get(), FONT_METRICS_EXTENSION);
    // Stores the time read in metricsTime; false when unreadable or not later.
    if (!FileChangedSince(path, metricsTime, &metricsTime))
        return false;
    return LoadMetrics(name.get());
}

// Where a frame goes in a window of another size, and where the cursor maps back to.
#include "platform/Letterbox.h"

#include "platform/InputFeed.h"

#include <gtest/gtest.h>

namespace {

TEST(Letterbox, TheFrameFillsOneSideAndIsCentredOnTheOther)
{
    const struct {
        int frameWidth, frameHeight, areaWidth, areaHeight;
        LetterboxRect expected;
    } cases[] = {
        {800, 600, 800, 600, {0, 0, 800, 600}},       // its own size
        {800, 600, 400, 400, {0, 50, 400, 300}},      // bars above and below
        {800, 600, 1000, 600, {100, 0, 800, 600}},    // bars left and right
        {1920, 1080, 1280, 1024, {0, 152, 1280, 720}},
        {800, 600, 1600, 1200, {0, 0, 1600, 1200}},   // a screen of two pixels per point
        {800, 600, 801, 600, {0, 0, 800, 600}},       // an odd pixel left over goes right
        {800, 600, 1, 1000, {0, 499, 1, 1}},          // never less than a pixel
        {800, 600, 0, 0, {0, 0, 1, 1}},               // a window of no size
    };
    for (const auto& c : cases) {
        const LetterboxRect r = Letterbox(c.frameWidth, c.frameHeight, c.areaWidth, c.areaHeight);
        EXPECT_EQ(r.x, c.expected.x) << c.areaWidth << "x" << c.areaHeight;
        EXPECT_EQ(r.y, c.expected.y) << c.areaWidth << "x" << c.areaHeight;
        EXPECT_EQ(r.width, c.expected.width) << c.areaWidth << "x" << c.areaHeight;
        EXPECT_EQ(r.height, c.expected.height) << c.areaWidth << "x" << c.areaHeight;
    }
}

TEST(Letterbox, AnAreaPixelMapsToTheFramePixelUnderItsCorner)
{
    const LetterboxRect same{0, 0, 800, 600}, half{0, 50, 400, 300}, third{0, 152, 1280, 720};
    const struct {
        LetterboxRect rect;
        int frameWidth, frameHeight, x, y, frameX, frameY;
    } cases[] = {
        {same, 800, 600, 0, 0, 0, 0},             // unscaled: every pixel is itself
        {same, 800, 600, 799, 599, 799, 599},
        {same, 800, 600, -3, 650, -3, 650},       // outside stays outside, as far
        {half, 800, 600, 300, 125, 600, 150},
        {half, 800, 600, 0, 50, 0, 0},            // the top left of a 2 × 2 block
        {half, 800, 600, 399, 349, 798, 598},
        {half, 800, 600, 0, 49, 0, -2},           // on the bar above the frame
        {third, 1920, 1080, 320, 332, 480, 270},
        {third, 1920, 1080, 1279, 871, 1918, 1078},
        {third, 1920, 1080, -1, 151, -2, -2},
    };
    for (const auto& c : cases) {
        int x = c.x, y = c.y;
        AreaToFrame(c.rect, c.frameWidth, c.frameHeight, x, y);
        EXPECT_EQ(x, c.frameX) << c.x << ", " << c.y;
        EXPECT_EQ(y, c.frameY) << c.x << ", " << c.y;
    }
}

// What both input feeds do with a mouse position.
TEST(Letterbox, TheCursorIsMappedOnlyWhenTheAreaIsNotTheFramesSize)
{
    const struct {
        CursorMapping mapping;
        int x, y, frameX, frameY;
    } cases[] = {
        {{800, 600, 800, 600}, 799, -5, 799, -5},   // the frame's own size
        {{800, 600, 400, 400}, 300, 125, 600, 150}, // scaled, with bars
        {{800, 600, 400, 400}, 0, 49, 0, -2},       // on a bar
        {{800, 600, 800, 300}, 250, 0, 100, 0},     // only the height differs: bars left and right
        {{0, 0, 640, 480}, 300, 125, 300, 125},     // no frame yet
        {{}, 17, 23, 17, 23},
    };
    for (const auto& c : cases) {
        InputFeed feed;
        FeedMappedCursor(feed, c.mapping, c.x, c.y);
        EXPECT_EQ(feed.cursorX, c.frameX) << c.mapping.areaWidth << "x" << c.mapping.areaHeight << " at " << c.x;
        EXPECT_EQ(feed.cursorY, c.frameY) << c.mapping.areaWidth << "x" << c.mapping.areaHeight << " at " << c.y;
    }
}

TEST(Letterbox, AWindowThatFitsKeepsItsSizeAndOneThatDoesNotShrinksToFit)
{
    const struct {
        int frameWidth, frameHeight, availableWidth, availableHeight, width, height;
    } cases[] = {
        {800, 600, 1024, 768, 800, 600},
        {1024, 768, 1024, 768, 1024, 768},
        {1920, 1080, 1280, 1024, 1280, 720},
        {1920, 1080, 1280, 700, 1244, 700},       // bound by the height
        {1920, 1080, 1920, 1050, 1866, 1050},     // a title bar's height too many
    };
    for (const auto& c : cases) {
        int width = 0, height = 0;
        FitToArea(c.frameWidth, c.frameHeight, c.availableWidth, c.availableHeight, width, height);
        EXPECT_EQ(width, c.width) << c.availableWidth << "x" << c.availableHeight;
        EXPECT_EQ(height, c.height) << c.availableWidth << "x" << c.availableHeight;
    }
}

} // namespace

#include "platform/InputFeed.h"

InputFeed& GetInputFeed()
{
    static InputFeed feed;
    return feed;
}

void FeedKey(InputFeed& feed, int code, bool down)
{
    feed.keys[code] = down ? 1 : 0;
    if (down)
        feed.keysWentDown[code] = 1;
}

void FeedButton(InputFeed& feed, int index, bool down)
{
    feed.buttons[index] = down ? 1 : 0;
    if (down)
        feed.buttonsWentDown[index] = 1;
}

void FeedMappedCursor(InputFeed& feed, const CursorMapping& mapping, int x, int y)
{
    const int frameWidth = mapping.frameWidth, frameHeight = mapping.frameHeight;
    if (frameWidth > 0 && (frameWidth != mapping.areaWidth || frameHeight != mapping.areaHeight))
        AreaToFrame(Letterbox(frameWidth, frameHeight, mapping.areaWidth, mapping.areaHeight), frameWidth,
                    frameHeight, x, y);
    feed.cursorX = x;
    feed.cursorY = y;
}

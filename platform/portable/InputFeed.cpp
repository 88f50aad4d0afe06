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

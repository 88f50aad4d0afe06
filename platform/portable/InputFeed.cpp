#include "platform/InputFeed.h"

InputFeed& GetInputFeed()
{
    static InputFeed feed;
    return feed;
}

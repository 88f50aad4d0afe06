#include "platform/Win32Input.h"

#include "platform/InputFeed.h"

namespace {

struct ClientSize {
    int width = 0, height = 0;
};

ClientSize& MainClientSize()
{
    static ClientSize size;
    return size;
}

} // namespace

BOOL GetClientCursorPos(HWND, POINT* point)
{
    if (point == nullptr)
        return FALSE;
    const InputFeed& feed = GetInputFeed();
    point->x = feed.cursorX;
    point->y = feed.cursorY;
    return TRUE;
}

BOOL GetMainClientRect(HWND, RECT* rect)
{
    if (rect == nullptr)
        return FALSE;
    const ClientSize& size = MainClientSize();
    *rect = RECT{0, 0, size.width, size.height};
    return TRUE;
}

void SetWindowClientSize(int width, int height)
{
    MainClientSize() = ClientSize{width, height};
}

#ifndef _WIN32
HINSTANCE GetModuleHandleA(const char*)
{
    // Only its being non-null matters to the callers.
    static char module;
    return reinterpret_cast<HINSTANCE>(&module);
}
#endif

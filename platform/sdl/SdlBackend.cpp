// The SDL2 backend of the shell: one window, its event queue, and frames
// presented through a streaming texture.
#include "platform/ShellBackend.h"
#include "platform/Win32Input.h"
#include "platform/sdl/DisplayConnection.h"
#include "platform/sdl/SdlInput.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>

namespace {

// The shell's event for an SDL event, if it has one.
bool ShellEventFor(const SDL_Event& event, ShellEvent& out)
{
    switch (event.type) {
    case SDL_QUIT: out = ShellEvent::CLOSE; return true;
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED: out = ShellEvent::FOCUS_GAINED; return true;
        case SDL_WINDOWEVENT_FOCUS_LOST: out = ShellEvent::FOCUS_LOST; return true;
        case SDL_WINDOWEVENT_MINIMIZED: out = ShellEvent::MINIMISED; return true;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN: out = ShellEvent::RESTORED; return true;
        case SDL_WINDOWEVENT_CLOSE: out = ShellEvent::CLOSE; return true;
        default: return false;
        }
    case SDL_MOUSEBUTTONUP:
        if (event.button.button != SDL_BUTTON_RIGHT)
            return false;
        out = ShellEvent::CONTEXT_MENU;
        return true;
    default: return false;
    }
}

class CSdlBackend : public CShellBackend {
public:
    ~CSdlBackend() override { DestroyMainWindow(); }

    bool CreateMainWindow(const char* title, int clientWidth, int clientHeight, bool headless,
                          std::string& error) override
    {
        caption = title;
        windowed = !headless;
        if (headless)
            SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        if (SDL_Init(SDL_INIT_VIDEO) != 0) {
            error = std::string("cannot start the video system: ") + SDL_GetError();
            return false;
        }
        videoStarted = true;
        window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, clientWidth, clientHeight,
                                  headless ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
        if (!window) {
            error = std::string("cannot create the window: ") + SDL_GetError();
            return false;
        }
        WatchDisplayConnection(window);
        SetWindowClientSize(clientWidth, clientHeight);
        if (headless)
            return true;
        // No vsync: the software renderer would otherwise sleep to simulate it,
        // and the loop must turn as fast as it can.
        SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
        renderer = SDL_CreateRenderer(window, -1, 0);
        if (renderer)
            texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, clientWidth,
                                        clientHeight);
        if (!texture) {
            error = std::string("cannot present frames: ") + SDL_GetError();
            return false;
        }
        return true;
    }

    void DestroyMainWindow() override
    {
        if (texture)
            SDL_DestroyTexture(texture);
        if (renderer)
            SDL_DestroyRenderer(renderer);
        if (classCursor)
            SDL_FreeCursor(classCursor);
        if (window)
            SDL_DestroyWindow(window);
        if (videoStarted)
            SDL_Quit();
        texture = nullptr;
        renderer = nullptr;
        classCursor = nullptr;
        window = nullptr;
        videoStarted = false;
    }

    HWND MainWindow() const override { return reinterpret_cast<HWND>(window); }

    void PumpEvents(bool wait, const ShellEventHandler& handle) override
    {
        SDL_Event event;
        bool have = wait && !DisplayConnectionLost() ? SDL_WaitEvent(&event) != 0 : SDL_PollEvent(&event) != 0;
        while (have) {
            FeedSdlEvent(event);
            ShellEvent shellEvent;
            if (ShellEventFor(event, shellEvent) && !handle(shellEvent))
                return; // the shell has closed: SDL is gone
            have = SDL_PollEvent(&event) != 0;
        }
        // The window went with its connection: the user can no longer see or close it.
        if (DisplayConnectionLost())
            handle(ShellEvent::CLOSE);
    }

    void Present(const std::uint32_t* pixels, int width, int height) override
    {
        if (!texture)
            return;
        void* target = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(texture, nullptr, &target, &pitch) == 0) {
            for (int y = 0; y < height; ++y)
                std::memcpy(static_cast<std::uint8_t*>(target) + static_cast<std::size_t>(y) * pitch,
                            pixels + static_cast<std::size_t>(y) * width, static_cast<std::size_t>(width) * 4);
            SDL_UnlockTexture(texture);
        }
        SDL_RenderCopy(renderer, texture, nullptr, nullptr);
        SDL_RenderPresent(renderer);
    }

    void SetClassCursor(LPCSTR cursorName) override
    {
        if (cursorName != IDC_SIZEALL)
            return;
        if (!classCursor)
            classCursor = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_SIZEALL);
        if (classCursor) // the dummy video driver has no system cursors
            SDL_SetCursor(classCursor);
    }

    // A program started from a terminal tells its user there; one with a
    // window also in a box, which needs no window or video system of ours.
    void ShowMessage(const char* text) override
    {
        std::fprintf(stderr, "swimlab: %s\n", text);
        if (windowed && !DisplayConnectionLost())
            SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption.c_str(), text, nullptr);
    }

private:
    std::string caption; // the window's title
    bool windowed = false;
    bool videoStarted = false;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    SDL_Cursor* classCursor = nullptr;
};

} // namespace

std::unique_ptr<CShellBackend> CreateShellBackend()
{
    return std::make_unique<CSdlBackend>();
}

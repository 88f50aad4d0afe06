// The browser window backend of the WebAssembly builds. The window is the
// page's canvas (site/page.js gives the program Module.swimlabPage): the page
// queues the DOM's events, the backend feeds them in at every pump, logs them
// as an input script, and shows one presented frame per display frame. The
// loop turns in the browser's frame callback, as many turns per display
// frame as fit in its budget. Without a page (under node) no window can be
// made; headless runs there have the headless backend, as everywhere.
#include "platform/InputFeed.h"
#include "platform/ShellBackend.h"
#include "platform/Win32Input.h"
#include "platform/web/WebKeys.h"

#include <emscripten.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// What the page queues (site/page.js, PAGE_EVENT).
enum PageEvent { NONE = 0, KEY = 1, BUTTON = 2, CURSOR = 3, WHEEL = 4, FOCUS = 5, VISIBLE = 6 };

constexpr int KEY_POSITION_SIZE = 32; // longer than every KeyboardEvent.code
// Turns run in a display frame while the next is expected to end this long
// before the frame's end; the rest is the browser's, to show the frame.
constexpr double BROWSER_SHARE_OF_DISPLAY_FRAME_MS = 3.0;
// The display's rate is not told; most run at 60 Hz, and at a faster one the
// page shows fewer frames, never fewer turns.
constexpr double DISPLAY_FRAME_MS = 1000.0 / 60.0;
constexpr double TURN_BUDGET_MS = DISPLAY_FRAME_MS - BROWSER_SHARE_OF_DISPLAY_FRAME_MS;

// clang-format off
EM_JS(int, PageExists, (), { return Module.swimlabPage ? 1 : 0; });
EM_JS(void, PageOpen, (int width, int height), { Module.swimlabPage.open(width, height); });
EM_JS(int, PageTakeEvent, (int* ints, char* text, int textSize), {
    const e = Module.swimlabPage.takeEvent();
    if (!e)
        return 0;
    HEAP32[ints >> 2] = e.a | 0;
    HEAP32[(ints >> 2) + 1] = e.b | 0;
    stringToUTF8(e.code || "", text, textSize);
    return e.kind;
});
EM_JS(void, PageShowFrame, (const void* rgba, int width, int height), {
    Module.swimlabPage.show(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height);
});
EM_JS(void, PageLogInput, (const char* lines), { Module.swimlabPage.logInput(UTF8ToString(lines)); });
EM_JS(void, PageMessage, (const char* text), { Module.swimlabPage.message(UTF8ToString(text)); });
EM_JS(void, PageMoveCursor, (), { Module.swimlabPage.moveCursor(); });
EM_JS(void, PageFrameShown, (double turns), { Module.swimlabPage.frameShown(turns); });
EM_JS(void, PageClosed, (), { Module.swimlabPage.closed(); });
EM_JS(int, PageStopped, (), { return Module.swimlabPage.stopped ? 1 : 0; });
#ifdef SWIMLAB_WEB_ASYNCIFY
EM_ASYNC_JS(void, WaitForDisplayFrame, (), { await new Promise(resolve => requestAnimationFrame(resolve)); });
#endif
// clang-format on

// The DOM numbers buttons left, middle, right, back, forward; the input API
// left, right, middle, then the extra ones.
int ButtonIndex(int domButton)
{
    switch (domButton) {
    case 0: return 0;
    case 1: return 2;
    case 2: return 1;
    default: return domButton >= 3 && domButton <= 7 ? domButton : -1;
    }
}

class CWebBackend : public CShellBackend {
public:
    bool CreateMainWindow(const char*, int clientWidth, int clientHeight, std::string& error) override
    {
        if (!page) {
            error = "no page to show the window in: run with --headless";
            return false;
        }
        SetWindowClientSize(clientWidth, clientHeight);
        PageOpen(clientWidth, clientHeight);
        windowOpen = true;
        return true;
    }

    void DestroyMainWindow() override
    {
        ShowFrame();
        windowOpen = false;
    }

    // Only its being non-null matters to the callers.
    HWND MainWindow() const override { return windowOpen ? reinterpret_cast<HWND>(&windowToken) : nullptr; }

    void PumpEvents(bool, const ShellEventHandler& handle) override
    {
        int ints[2];
        char position[KEY_POSITION_SIZE];
        while (const int kind = PageTakeEvent(ints, position, sizeof position))
            if (!Feed(kind, ints[0], ints[1], position, handle))
                return; // the shell has closed
    }

    void Present(const std::uint32_t* pixels, int width, int height) override
    {
        // 0xAARRGGBB words to the canvas's R, G, B, A bytes, opaque.
        const std::size_t count = static_cast<std::size_t>(width) * height;
        frame.resize(count);
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint32_t p = pixels[i];
            frame[i] = 0xFF000000u | (p & 0xFFu) << 16 | (p & 0xFF00u) | (p >> 16 & 0xFFu);
        }
        frameWidth = width;
        frameHeight = height;
        frameWaiting = true;
    }

    // One frame per display frame: the first presented in it (or, towards a
    // known last turn, the last presented) is shown; the others never are.
    bool WouldShowFrame() const override { return !frameWaiting; }

    void SetClassCursor(LPCSTR cursorName) override
    {
        if (cursorName == IDC_SIZEALL)
            PageMoveCursor();
    }

    void ShowMessage(const char* text) override
    {
        std::fprintf(stderr, "swimlab: %s\n", text);
        if (page)
            PageMessage(text);
    }

    void RunLoop(const std::function<bool()>& turn) override
    {
        runTurn = turn;
#ifdef SWIMLAB_WEB_ASYNCIFY
        // The loop stays here; ASYNCIFY hands the thread to the browser between display frames.
        while (RunDisplayFrameTurns()) {
            EndDisplayFrame();
            WaitForDisplayFrame();
            if (PageStopped())
                return;
        }
        EndDisplayFrame();
        PageClosed();
#else
        // Returns only by unwinding: main ends here and the browser calls DisplayFrame.
        emscripten_set_main_loop_arg(&CWebBackend::DisplayFrame, this, 0, 1);
#endif
    }

    void BeginTurn(long long turn) override
    {
        turnRan = true;
        turnsBegun = turn;
        if (inputLog.empty())
            return;
        // Each line of the turn's events gets the turn's number.
        std::string lines;
        const std::string prefix = std::to_string(turn) + " ";
        for (const std::string& line : inputLog)
            lines += prefix + line + "\n";
        inputLog.clear();
        PageLogInput(lines.c_str());
    }

private:
    // The browser's frame callback: turns while the budget lasts, then the frame.
    static void DisplayFrame(void* self)
    {
        auto& backend = *static_cast<CWebBackend*>(self);
        if (PageStopped()) {
            emscripten_cancel_main_loop();
            return;
        }
        const bool open = backend.RunDisplayFrameTurns();
        backend.EndDisplayFrame();
        if (!open) {
            emscripten_cancel_main_loop();
            PageClosed();
        }
    }

    // The turns of one display frame, while the next is expected to end within
    // the budget (a turn while minimised ends them); false once the shell has closed.
    bool RunDisplayFrameTurns()
    {
        const double start = emscripten_get_now();
        double longestTurn = 0.0;
        for (;;) {
            const double before = emscripten_get_now();
            const bool held = frameWaiting;
            turnRan = false;
            if (!runTurn())
                return false;
            const double now = emscripten_get_now();
            // The turn that drew the frame to show is no measure of the others.
            if (held == frameWaiting && now - before > longestTurn)
                longestTurn = now - before;
            if (!turnRan || now - start + longestTurn > TURN_BUDGET_MS)
                return true;
        }
    }

    void EndDisplayFrame()
    {
        ShowFrame();
        PageFrameShown(static_cast<double>(turnsBegun));
    }

    void ShowFrame()
    {
        if (!frameWaiting)
            return;
        frameWaiting = false;
        PageShowFrame(frame.data(), frameWidth, frameHeight);
    }

    // One page event into the feed and the input log; false once the shell has closed.
    bool Feed(int kind, int a, int b, const char* position, const ShellEventHandler& handle)
    {
        InputFeed& feed = GetInputFeed();
        switch (kind) {
        case KEY:
            if (const std::uint8_t code = InputKeyCodeForKeyPosition(position)) {
                FeedKey(feed, code, b != 0);
                Log("key " + std::to_string(code) + (b ? " down" : " up"));
            }
            return true;
        case BUTTON: {
            const int index = ButtonIndex(a);
            if (index < 0)
                return true;
            FeedButton(feed, index, b != 0);
            Log("button " + std::to_string(index) + (b ? " down" : " up"));
            return index != 1 || b || handle(ShellEvent::CONTEXT_MENU);
        }
        case CURSOR:
            if (a == feed.cursorX && b == feed.cursorY)
                return true;
            // Motion is the cursor's pixel difference, as a replayed script makes it.
            feed.motionX += a - feed.cursorX;
            feed.motionY += b - feed.cursorY;
            feed.cursorX = a;
            feed.cursorY = b;
            Log("cursor " + std::to_string(a) + " " + std::to_string(b));
            return true;
        case WHEEL:
            feed.wheel += a;
            Log("wheel " + std::to_string(a));
            return true;
        case FOCUS:
            if ((a != 0) == feed.focused)
                return true;
            feed.focused = a != 0;
            Log(a ? "focus gained" : "focus lost");
            return handle(a ? ShellEvent::FOCUS_GAINED : ShellEvent::FOCUS_LOST);
        case VISIBLE: return handle(a ? ShellEvent::RESTORED : ShellEvent::MINIMISED);
        default: return true;
        }
    }

    void Log(std::string line) { inputLog.push_back(std::move(line)); }

    static inline char windowToken = 0;
    const bool page = PageExists() != 0; // none under node, where only the start fails
    bool windowOpen = false;
    std::function<bool()> runTurn;
    bool turnRan = false;
    long long turnsBegun = 0;
    std::vector<std::string> inputLog; // events fed since the last turn began
    std::vector<std::uint32_t> frame;  // the last presented frame, as the canvas's bytes
    int frameWidth = 0, frameHeight = 0;
    bool frameWaiting = false; // presented since last shown
};

} // namespace

std::unique_ptr<CShellBackend> CreateWindowBackend()
{
    return std::make_unique<CWebBackend>();
}

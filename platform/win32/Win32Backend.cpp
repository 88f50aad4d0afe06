// The Win32 backend of the shell: one fixed-size window whose client area is
// the configured size, its message queue, and frames presented with
// StretchDIBits (the one copy of each frame).
#include "platform/ShellBackend.h"
#include "platform/Win32Input.h"
#include "platform/win32/Win32InputFeed.h"

#include <chrono>
#include <deque>
#include <string>
#include <utility>

namespace {

constexpr const char* WINDOW_CLASS_NAME = "SwimlabMainWindow";
// A caption, a system menu and a minimise box; no sizing border, no maximise box.
constexpr DWORD WINDOW_STYLE = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

class CWin32Backend : public CShellBackend {
public:
    ~CWin32Backend() override { DestroyMainWindow(); }

    bool CreateMainWindow(const char* title, int clientWidth, int clientHeight, std::string& error) override
    {
        this->title = title;
        SetWindowClientSize(clientWidth, clientHeight);
        instance = GetModuleHandleA(nullptr);
        WNDCLASSEXA windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.style = CS_HREDRAW | CS_VREDRAW;
        windowClass.lpfnWndProc = WindowProcedure;
        windowClass.hInstance = instance;
        windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
        windowClass.lpszClassName = WINDOW_CLASS_NAME;
        if (!RegisterClassExA(&windowClass)) {
            error = "cannot register the window class (error " + std::to_string(GetLastError()) + ")";
            return false;
        }
        classRegistered = true;

        // The outer size that gives exactly the configured client area.
        RECT outer{0, 0, clientWidth, clientHeight};
        AdjustWindowRect(&outer, WINDOW_STYLE, FALSE);
        window = CreateWindowExA(0, WINDOW_CLASS_NAME, title, WINDOW_STYLE, CW_USEDEFAULT, CW_USEDEFAULT,
                                 outer.right - outer.left, outer.bottom - outer.top, nullptr, nullptr, instance,
                                 this);
        if (!window) {
            error = "cannot create the window (error " + std::to_string(GetLastError()) + ")";
            return false;
        }
        RECT client;
        if (GetClientRect(window, &client))
            SetWindowClientSize(client.right - client.left, client.bottom - client.top);
        // 0 and 1 stand for the display hardware's default rate.
        if (HDC screen = GetDC(nullptr)) {
            const int rate = GetDeviceCaps(screen, VREFRESH);
            refreshRate = rate > 1 ? rate : DEFAULT_REFRESH_RATE;
            ReleaseDC(nullptr, screen);
        }
        ShowWindow(window, SW_SHOWNORMAL);
        UpdateWindow(window);
        return true;
    }

    void DestroyMainWindow() override
    {
        if (window)
            DestroyWindow(window);
        window = nullptr;
        if (classRegistered)
            UnregisterClassA(WINDOW_CLASS_NAME, instance);
        classRegistered = false;
        pending.clear();
        lastFrame = ShellFrame{};
    }

    HWND MainWindow() const override { return window; }

    void PumpEvents(bool wait, const ShellEventHandler& handle) override
    {
        if (!DeliverPending(handle))
            return;
        const auto now = std::chrono::steady_clock::now();
        if (!wait && now < nextAsk)
            return;
        nextAsk = now + EVENT_ASK_PERIOD;
        MSG message;
        bool have = wait ? GetMessageA(&message, nullptr, 0, 0) > 0
                         : PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE) != 0;
        while (have) {
            if (message.message == WM_QUIT) { // nothing posts it but the system at log-off
                pending.push_back(ShellEvent::CLOSE);
            } else {
                TranslateMessage(&message);
                DispatchMessageA(&message);
            }
            if (!DeliverPending(handle))
                return; // the shell has closed: the window is gone
            have = PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE) != 0;
        }
        if (window)
            FeedCursor(GetInputFeed(), window, cursor);
    }

    // The frame is kept for repainting the window; the one before goes back.
    void Present(ShellFrame& frame) override
    {
        std::swap(frame, lastFrame);
        if (!window)
            return;
        if (HDC context = GetDC(window)) {
            Blit(context);
            ReleaseDC(window, context);
        }
    }

    void UseLastPresented(const std::function<void(const ShellFrame&)>& use) override
    {
        if (lastFrame.pixels)
            use(lastFrame);
    }

    int RefreshRate() const override { return refreshRate; }

    void SetClassCursor(LPCSTR cursorName) override
    {
        if (!window)
            return;
        HCURSOR cursorHandle = LoadCursorA(nullptr, cursorName);
        if (!cursorHandle)
            return;
        SetClassLongPtrA(window, GCLP_HCURSOR, reinterpret_cast<LONG_PTR>(cursorHandle));
        // The class cursor shows from the next mouse move; show it now.
        POINT point;
        RECT client;
        if (GetCursorPos(&point) && ScreenToClient(window, &point) && GetClientRect(window, &client) &&
            PtInRect(&client, point))
            SetCursor(cursorHandle);
    }

    void ShowMessage(const char* text) override
    {
        MessageBoxA(window, text, title.c_str(), MB_OK | MB_ICONERROR);
    }

private:
    static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message == WM_NCCREATE) {
            const auto* creation = reinterpret_cast<const CREATESTRUCTA*>(lParam);
            SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
        }
        auto* backend = reinterpret_cast<CWin32Backend*>(GetWindowLongPtrA(window, GWLP_USERDATA));
        if (!backend)
            return DefWindowProcA(window, message, wParam, lParam);
        return backend->HandleWindowMessage(window, message, wParam, lParam);
    }

    LRESULT HandleWindowMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
    {
        FeedWindowMessage(GetInputFeed(), hwnd, message, wParam, lParam);
        switch (message) {
        case WM_ACTIVATE:
            pending.push_back(LOWORD(wParam) != WA_INACTIVE ? ShellEvent::FOCUS_GAINED : ShellEvent::FOCUS_LOST);
            break;
        case WM_SIZE:
            if (wParam == SIZE_MINIMIZED) {
                minimised = true;
                pending.push_back(ShellEvent::MINIMISED);
            } else if (minimised && wParam == SIZE_RESTORED) {
                minimised = false;
                pending.push_back(ShellEvent::RESTORED);
            }
            break;
        case WM_CONTEXTMENU:
            // Never passed on: the right button belongs to the program.
            pending.push_back(ShellEvent::CONTEXT_MENU);
            return 0;
        case WM_CLOSE:
            // The shell runs its close path and then destroys the window.
            pending.push_back(ShellEvent::CLOSE);
            return 0;
        case WM_ERASEBKGND: return 1; // every paint covers the whole client area
        case WM_PAINT: {
            PAINTSTRUCT paint;
            if (HDC context = BeginPaint(hwnd, &paint)) {
                Blit(context);
                EndPaint(hwnd, &paint);
            }
            return 0;
        }
        default: break;
        }
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }

    // Hands the queued shell events over in order; false once the shell has closed.
    bool DeliverPending(const ShellEventHandler& handle)
    {
        while (!pending.empty()) {
            const ShellEvent event = pending.front();
            pending.pop_front();
            if (!handle(event))
                return false;
        }
        return true;
    }

    // The last presented frame, scaled to the client area (black before the first).
    void Blit(HDC context) const
    {
        RECT client;
        if (!GetClientRect(window, &client))
            return;
        if (!lastFrame.pixels) {
            FillRect(context, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
            return;
        }
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = lastFrame.width;
        info.bmiHeader.biHeight = -lastFrame.height; // rows from the top
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32; // 0xAARRGGBB words are B, G, R, A bytes
        info.bmiHeader.biCompression = BI_RGB;
        StretchDIBits(context, 0, 0, client.right, client.bottom, 0, 0, lastFrame.width, lastFrame.height,
                      lastFrame.pixels.get(), &info, DIB_RGB_COLORS, SRCCOPY);
    }

    std::string title;
    HINSTANCE instance = nullptr;
    bool classRegistered = false;
    HWND window = nullptr;
    bool minimised = false;
    std::deque<ShellEvent> pending;
    CursorSample cursor;
    ShellFrame lastFrame; // the newest presented, repainted on WM_PAINT
    int refreshRate = DEFAULT_REFRESH_RATE; // of the display
    std::chrono::steady_clock::time_point nextAsk{}; // when the message queue is asked again
};

} // namespace

std::unique_ptr<CShellBackend> CreateWindowBackend()
{
    return std::make_unique<CWin32Backend>();
}

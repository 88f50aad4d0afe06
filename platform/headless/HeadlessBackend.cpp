// The headless backend of the shell: no window system at all. There is no
// window, no event comes, nothing is shown (the newest frame is only kept
// for the screenshot) and messages go to the console. The other backends
// provide the same operations with a window; this is the smallest one.
#include "platform/ShellBackend.h"
#include "platform/Win32Input.h"

#include <cstdio>
#include <utility>

namespace {

class CHeadlessBackend : public CShellBackend {
public:
    bool CreateMainWindow(const char*, int clientWidth, int clientHeight, std::string&) override
    {
        SetWindowClientSize(clientWidth, clientHeight);
        return true;
    }
    void DestroyMainWindow() override {}
    HWND MainWindow() const override { return nullptr; }
    void PumpEvents(bool, const ShellEventHandler&) override {}
    void Present(ShellFrame& frame) override { std::swap(frame, newest); }
    void UseLastPresented(const std::function<void(const ShellFrame&)>& use) override
    {
        if (newest.pixels)
            use(newest);
    }
    int RefreshRate() const override { return 0; }
    void SetClassCursor(LPCSTR) override {}
    void ShowMessage(const char* text) override { std::fprintf(stderr, "swimlab: %s\n", text); }
    bool WatchedInRealTime() const override { return false; }

private:
    ShellFrame newest;
};

} // namespace

std::unique_ptr<CShellBackend> CreateHeadlessBackend()
{
    return std::make_unique<CHeadlessBackend>();
}

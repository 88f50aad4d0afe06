// The headless backend of the shell: no window system at all. There is no
// window, no event comes, nothing is presented (the shell keeps the frame its
// screenshot needs) and messages go to the console. The other backends
// provide the same operations with a window; this is the smallest one.
#include "platform/ShellBackend.h"
#include "platform/Win32Input.h"

#include <cstdio>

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
    void Present(const std::uint32_t*, int, int) override {}
    void SetClassCursor(LPCSTR) override {}
    void ShowMessage(const char* text) override { std::fprintf(stderr, "swimlab: %s\n", text); }
    bool WatchedInRealTime() const override { return false; }
};

} // namespace

std::unique_ptr<CShellBackend> CreateHeadlessBackend()
{
    return std::make_unique<CHeadlessBackend>();
}

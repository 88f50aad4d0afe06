#include "engine/services/MainWindow.h"

namespace {

HWND mainWindow = nullptr;

} // namespace

HWND GetMainWindow() { return mainWindow; }

void SetMainWindow(HWND window) { mainWindow = window; }

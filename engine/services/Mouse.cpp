#include "engine/services/Mouse.h"

#include "engine/services/MainWindow.h"
#include "platform/Win32Input.h"

#include <cstdint>

IDirectInput8* CMouse::directInput = nullptr;
IDirectInputDevice8* CMouse::device = nullptr;

namespace {

constexpr int MOUSE_BUTTON_COUNT = 8;

// The totals wrap around like the 32-bit sums they are.
LONG WrappingAdd(LONG a, LONG b)
{
    return static_cast<LONG>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

bool IsButton(int index)
{
    return index >= 0 && index < MOUSE_BUTTON_COUNT;
}

} // namespace

CMouse::CMouse()
{
    if (device != nullptr) {
        device->Release();
        device = nullptr;
    }
    if (directInput != nullptr) {
        directInput->Release();
        directInput = nullptr;
    }
    if (FAILED(DirectInput8Create(GetModuleHandleA(nullptr), DIRECTINPUT_VERSION, &directInput)))
        return;
    if (FAILED(directInput->CreateDevice(GUID_SysMouse, &device)))
        return;
    if (FAILED(device->SetDataFormat(&c_dfDIMouse2)))
        return;
    if (FAILED(device->SetCooperativeLevel(GetMainWindow(), DISCL_NONEXCLUSIVE | DISCL_FOREGROUND)))
        return;
    device->Acquire();
}

CMouse::~CMouse()
{
    ReleaseInterfaces(device, directInput);
}

void CMouse::Update()
{
    previous = current;
    ReadImmediateState(device, &current, sizeof current);
    totalX = WrappingAdd(totalX, current.lX);
    totalY = WrappingAdd(totalY, current.lY);
    totalZ = WrappingAdd(totalZ, current.lZ);
    ReadCursor();
}

void CMouse::ReadCursor()
{
    POINT point{0, 0};
    GetClientCursorPos(GetMainWindow(), &point);
    LONG x = point.x;
    LONG y = point.y;
    if (clipRight >= clipLeft)
        x = x < clipLeft ? clipLeft : x > clipRight ? clipRight : x;
    if (clipBottom >= clipTop)
        y = y < clipTop ? clipTop : y > clipBottom ? clipBottom : y;

    // In 64 bits: a rectangle of any two LONGs has a side that fits.
    const std::int64_t width = std::int64_t{clipRight} - clipLeft + 1;
    const std::int64_t height = std::int64_t{clipBottom} - clipTop + 1;
    const float u = width != 0 ? static_cast<float>(x) / static_cast<float>(width) : static_cast<float>(x);
    const float v = height != 0 ? static_cast<float>(y) / static_cast<float>(height) : static_cast<float>(y);

    const float newX = u - 0.5f;
    const float newY = 0.5f - v;
    cursorDeltaX = newX - cursorX;
    cursorDeltaY = newY - cursorY;
    cursorX = newX;
    cursorY = newY;
}

void CMouse::Acquire()
{
    if (device != nullptr)
        device->Acquire();
}

bool CMouse::IsDown(int index)
{
    return IsButton(index) && (current.rgbButtons[index] & DI_PRESSED) != 0;
}

bool CMouse::HasChanged(int index)
{
    return IsButton(index) && current.rgbButtons[index] != previous.rgbButtons[index];
}

LONG CMouse::GetX()
{
    return totalX;
}

LONG CMouse::GetY()
{
    return totalY;
}

LONG CMouse::GetZ()
{
    return totalZ;
}

LONG CMouse::GetDeltaX()
{
    return current.lX;
}

LONG CMouse::GetDeltaY()
{
    return current.lY;
}

LONG CMouse::GetDeltaZ()
{
    return current.lZ;
}

MouseMemory CMouse::Memory() const
{
    return MouseMemory{current, totalX, totalY, totalZ, cursorX, cursorY, clipLeft, clipTop, clipRight, clipBottom};
}

void CMouse::RestoreMemory(const MouseMemory& memory)
{
    current = memory.state;
    previous = memory.state;
    totalX = memory.totalX;
    totalY = memory.totalY;
    totalZ = memory.totalZ;
    cursorX = memory.cursorX;
    cursorY = memory.cursorY;
    cursorDeltaX = cursorDeltaY = 0.0f;
    clipLeft = memory.clipLeft;
    clipTop = memory.clipTop;
    clipRight = memory.clipRight;
    clipBottom = memory.clipBottom;
}

void CMouse::SetClipRect(HWND window)
{
    if (window == nullptr)
        window = GetMainWindow();
    RECT client;
    if (!GetMainClientRect(window, &client))
        return;
    clipLeft = client.left;
    clipTop = client.top;
    clipRight = client.right;
    clipBottom = client.bottom;
}

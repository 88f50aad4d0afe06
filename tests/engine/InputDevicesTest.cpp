#include "engine/services/InputDeviceSet.h"
#include "engine/services/Keyboard.h"
#include "engine/services/Mouse.h"
#include "platform/InputFeed.h"
#include "platform/Win32Input.h"
#include "platform/dinput8.h"

#include <gtest/gtest.h>

#include <limits>

#include <cstring>
#include <functional>
#include <vector>

namespace {

constexpr int LEFT_BUTTON = 0;
constexpr int RIGHT_BUTTON = 1;

// A focused 640 × 480 window with nothing pressed and the cursor at (0, 0).
class InputDevices : public testing::Test {
protected:
    void SetUp() override
    {
        feed() = InputFeed{};
        feed().focused = true;
        SetWindowClientSize(640, 480);
    }

    static InputFeed& feed() { return GetInputFeed(); }

    static void MoveCursor(int x, int y)
    {
        feed().cursorX = x;
        feed().cursorY = y;
    }
};

struct Reading {
    bool isDown, hasChanged, wasPressed;
};

// Holds or releases one input before each update and checks what the device
// reads afterwards.
void ExpectHoldPattern(CInputDevice& device, int index, const std::function<void(bool)>& hold,
                       const std::vector<bool>& held, const std::vector<Reading>& expected)
{
    ASSERT_EQ(held.size(), expected.size());
    for (std::size_t i = 0; i < held.size(); ++i) {
        hold(held[i]);
        device.Update();
        SCOPED_TRACE(testing::Message() << "update " << i + 1 << ", index " << index);
        EXPECT_EQ(device.IsDown(index), expected[i].isDown);
        EXPECT_EQ(device.HasChanged(index), expected[i].hasChanged);
        EXPECT_EQ(device.WasPressed(index), expected[i].wasPressed);
    }
}

const std::vector<bool> HELD = {false, true, true, true, false, false, true};
const std::vector<Reading> READ = {
    {false, false, false}, {true, true, true},   {true, false, false}, {true, false, false},
    {false, true, false},  {false, false, false}, {true, true, true},
};

TEST_F(InputDevices, KeyHeldOverSeveralUpdatesIsPressedOnlyInTheFirst)
{
    for (int key : {DIK_ESCAPE, DIK_SPACE, DIK_LCONTROL, DIK_PRIOR, DIK_NEXT}) {
        CKeyboard keyboard;
        ExpectHoldPattern(keyboard, key, [key](bool down) { feed().keys[key] = down; }, HELD, READ);
        EXPECT_FALSE(keyboard.IsDown(key == DIK_ESCAPE ? DIK_SPACE : DIK_ESCAPE)) << "another key";
        feed().keys[key] = 0;
    }
}

TEST_F(InputDevices, ButtonHeldOverSeveralUpdatesIsPressedOnlyInTheFirst)
{
    for (int button : {LEFT_BUTTON, RIGHT_BUTTON, 7}) {
        CMouse mouse;
        ExpectHoldPattern(mouse, button, [button](bool down) { feed().buttons[button] = down; }, HELD, READ);
        feed().buttons[button] = 0;
    }
}

TEST_F(InputDevices, ReleaseAndPressBetweenTwoUpdatesIsNotSeen)
{
    CKeyboard keyboard;
    CMouse mouse;
    feed().keys[DIK_SPACE] = 1;
    feed().buttons[RIGHT_BUTTON] = 1;
    keyboard.Update();
    mouse.Update();
    feed().keys[DIK_SPACE] = 0;
    feed().buttons[RIGHT_BUTTON] = 0;
    feed().keys[DIK_SPACE] = 1;
    feed().buttons[RIGHT_BUTTON] = 1;
    keyboard.Update();
    mouse.Update();
    EXPECT_TRUE(keyboard.IsDown(DIK_SPACE));
    EXPECT_FALSE(keyboard.WasPressed(DIK_SPACE));
    EXPECT_TRUE(mouse.IsDown(RIGHT_BUTTON));
    EXPECT_FALSE(mouse.WasPressed(RIGHT_BUTTON));
}

// A quick tap, or a slow frame: the press and the release both come before
// the update. The press is latched, so the update still sees it once.
TEST_F(InputDevices, APressReleasedBeforeTheUpdateReadsDownForThatUpdateOnly)
{
    CKeyboard keyboard;
    CMouse mouse;
    keyboard.Update();
    mouse.Update();
    FeedKey(feed(), DIK_SPACE, true);
    FeedKey(feed(), DIK_SPACE, false);
    FeedButton(feed(), LEFT_BUTTON, true);
    FeedButton(feed(), LEFT_BUTTON, false);
    keyboard.Update();
    mouse.Update();
    EXPECT_TRUE(keyboard.WasPressed(DIK_SPACE));
    EXPECT_TRUE(mouse.WasPressed(LEFT_BUTTON));
    EXPECT_FALSE(keyboard.IsDown(DIK_ESCAPE)) << "only the key that was pressed";
    EXPECT_FALSE(mouse.IsDown(RIGHT_BUTTON));
    keyboard.Update();
    mouse.Update();
    EXPECT_FALSE(keyboard.IsDown(DIK_SPACE)) << "released at the next update";
    EXPECT_TRUE(keyboard.HasChanged(DIK_SPACE));
    EXPECT_FALSE(mouse.IsDown(LEFT_BUTTON));

    // Held across the update, then released: read as held once, as before.
    FeedKey(feed(), DIK_SPACE, true);
    keyboard.Update();
    FeedKey(feed(), DIK_SPACE, false);
    keyboard.Update();
    EXPECT_FALSE(keyboard.IsDown(DIK_SPACE));
}

TEST_F(InputDevices, IndicesOutsideTheDeviceReadUp)
{
    CKeyboard keyboard;
    CMouse mouse;
    std::memset(feed().keys, 1, sizeof feed().keys);
    std::memset(feed().buttons, 1, sizeof feed().buttons);
    keyboard.Update();
    mouse.Update();
    EXPECT_TRUE(keyboard.IsDown(255));
    for (int index : {-1, 256, 100000}) {
        EXPECT_FALSE(keyboard.IsDown(index)) << index;
        EXPECT_FALSE(keyboard.WasPressed(index)) << index;
    }
    for (int index : {-1, 8, 256}) {
        EXPECT_FALSE(mouse.IsDown(index)) << index;
        EXPECT_FALSE(mouse.WasPressed(index)) << index;
    }
}

TEST_F(InputDevices, KeyboardHasNoMovement)
{
    CKeyboard keyboard;
    feed().motionX = 7;
    keyboard.Update();
    EXPECT_EQ(keyboard.GetX(), 0);
    EXPECT_EQ(keyboard.GetDeltaX(), 0);
    EXPECT_EQ(keyboard.GetDeltaZ(), 0);
}

TEST_F(InputDevices, MovementShowsForOneUpdateAndAddsUpInTheTotals)
{
    CMouse mouse;
    feed().motionX = 5;
    feed().motionY = -3;
    feed().wheel = WHEEL_DELTA;
    mouse.Update();
    EXPECT_EQ(mouse.GetDeltaX(), 5);
    EXPECT_EQ(mouse.GetDeltaY(), -3);
    EXPECT_EQ(mouse.GetDeltaZ(), 120);

    mouse.Update();
    EXPECT_EQ(mouse.GetDeltaX(), 0);
    EXPECT_EQ(mouse.GetDeltaY(), 0);
    EXPECT_EQ(mouse.GetDeltaZ(), 0);
    EXPECT_EQ(mouse.GetZ(), 120);

    feed().motionX = -2;
    feed().wheel = WHEEL_DELTA;
    mouse.Update();
    EXPECT_EQ(mouse.GetDeltaZ(), 120);
    EXPECT_EQ(mouse.GetX(), 3);
    EXPECT_EQ(mouse.GetY(), -3);
    EXPECT_EQ(mouse.GetZ(), 240);
}

TEST_F(InputDevices, MotionBeyondOneStateFieldIsClampedAndTotalsWrap)
{
    CMouse mouse;
    feed().motionX = 5000000000LL;
    mouse.Update();
    EXPECT_EQ(mouse.GetDeltaX(), 2147483647);
    feed().motionX = 1;
    mouse.Update();
    EXPECT_EQ(mouse.GetX(), -2147483647 - 1);
}

struct CursorCase {
    int x, y;
    float cursorX, cursorY;
};

TEST_F(InputDevices, CursorIsNormalisedToTheClientAreaAndClampedToItsEdges)
{
    const CursorCase cases[] = {
        {320, 240, 320.0f / 641.0f - 0.5f, 0.5f - 240.0f / 481.0f},
        {0, 0, -0.5f, 0.5f},
        {-50, -20, -0.5f, 0.5f},
        {640, 480, 640.0f / 641.0f - 0.5f, 0.5f - 480.0f / 481.0f},
        {5000, 900, 640.0f / 641.0f - 0.5f, 0.5f - 480.0f / 481.0f},
        {-1, 481, -0.5f, 0.5f - 480.0f / 481.0f},
    };
    CMouse mouse;
    mouse.SetClipRect(nullptr);
    for (const CursorCase& c : cases) {
        MoveCursor(c.x, c.y);
        mouse.Update();
        EXPECT_EQ(mouse.cursorX, c.cursorX) << c.x << ", " << c.y;
        EXPECT_EQ(mouse.cursorY, c.cursorY) << c.x << ", " << c.y;
    }
    EXPECT_LT(640.0f / 641.0f - 0.5f, 0.5f);
}

TEST_F(InputDevices, ClipRectFollowsTheClientSize)
{
    CMouse mouse;
    mouse.SetClipRect(nullptr);
    SetWindowClientSize(800, 600);
    MoveCursor(700, 550);
    mouse.Update();
    EXPECT_EQ(mouse.cursorX, 640.0f / 641.0f - 0.5f) << "old rectangle until the next SetClipRect";
    mouse.SetClipRect(nullptr);
    mouse.Update();
    EXPECT_EQ(mouse.cursorX, 700.0f / 801.0f - 0.5f);
    EXPECT_EQ(mouse.cursorY, 0.5f - 550.0f / 601.0f);
}

TEST_F(InputDevices, FirstUpdateUsesTheInitialRectangleWithoutClamping)
{
    CMouse mouse;
    EXPECT_EQ(mouse.cursorX, 0.0f);
    EXPECT_EQ(mouse.cursorY, 0.0f);
    MoveCursor(10, -20);
    mouse.Update();
    // Width and height are −1: u = −x, v = −y.
    EXPECT_EQ(mouse.cursorX, -10.5f);
    EXPECT_EQ(mouse.cursorY, 0.5f - 20.0f);
    EXPECT_EQ(mouse.cursorDeltaX, -10.5f);
    EXPECT_EQ(mouse.cursorDeltaY, 0.5f - 20.0f);
}

// Rectangles of any two LONGs, as a damaged memory might hold: the sides are
// taken in 64 bits (the sanitizer build refuses a signed overflow).
TEST_F(InputDevices, ARectangleOfTheWidestLongsGivesAFiniteCursor)
{
    constexpr LONG LEAST = std::numeric_limits<LONG>::min(), MOST = std::numeric_limits<LONG>::max();
    const struct {
        LONG left, right, x;
        float cursorX;
    } cases[] = {
        {LEAST, MOST, MOST, 0.0f},    // 2^31 − 1 over a side of 2^32: u rounds to 1/2
        {LEAST, MOST, LEAST, -1.0f},  // u = −1/2
        {MOST, LEAST, 10, -0.5f},     // reversed: no clamping, a side of 2 − 2^32
        {0, MOST, 1 << 29, -0.25f},   // 2^29 over 2^31
    };
    for (const auto& c : cases) {
        CMouse mouse;
        MouseMemory memory;
        memory.clipLeft = memory.clipTop = c.left;
        memory.clipRight = memory.clipBottom = c.right;
        mouse.RestoreMemory(memory);
        MoveCursor(c.x, c.x);
        mouse.Update();
        EXPECT_EQ(mouse.cursorX, c.cursorX) << c.left << " … " << c.right << " at " << c.x;
        EXPECT_EQ(mouse.cursorY, -c.cursorX) << c.left << " … " << c.right << " at " << c.x;
    }
}

TEST_F(InputDevices, CursorDeltasAreTheChangeOfTheLastUpdate)
{
    CMouse mouse;
    mouse.SetClipRect(nullptr);
    MoveCursor(320, 240);
    mouse.Update();
    MoveCursor(480, 120);
    mouse.Update();
    const float x0 = 320.0f / 641.0f - 0.5f, x1 = 480.0f / 641.0f - 0.5f;
    const float y0 = 0.5f - 240.0f / 481.0f, y1 = 0.5f - 120.0f / 481.0f;
    EXPECT_EQ(mouse.cursorDeltaX, x1 - x0);
    EXPECT_EQ(mouse.cursorDeltaY, y1 - y0);
    EXPECT_GT(mouse.cursorDeltaY, 0.0f) << "y grows upwards";
    mouse.Update();
    EXPECT_EQ(mouse.cursorDeltaX, 0.0f);
    EXPECT_EQ(mouse.cursorDeltaY, 0.0f);
}

TEST_F(InputDevices, WithoutFocusEverythingReadsUpAndActivationReadsHeldInputPressedAgain)
{
    CInputDeviceSet set;
    CMouse& mouse = *set.GetMouse();
    CKeyboard& keyboard = *set.GetKeyboard();
    mouse.SetClipRect(nullptr);
    feed().keys[DIK_LCONTROL] = 1;
    feed().buttons[RIGHT_BUTTON] = 1;
    set.UpdateAll();
    ASSERT_TRUE(keyboard.WasPressed(DIK_LCONTROL));
    ASSERT_TRUE(mouse.WasPressed(RIGHT_BUTTON));

    feed().focused = false;
    set.AcquireAll(); // a deactivation that acquires nothing
    for (int update = 0; update < 3; ++update) {
        feed().motionX = 4;
        feed().wheel = WHEEL_DELTA;
        MoveCursor(320, 0);
        set.UpdateAll();
        EXPECT_FALSE(keyboard.IsDown(DIK_LCONTROL));
        EXPECT_FALSE(mouse.IsDown(RIGHT_BUTTON));
        EXPECT_EQ(mouse.GetDeltaX(), 0);
        EXPECT_EQ(mouse.GetDeltaZ(), 0);
        EXPECT_EQ(mouse.cursorY, 0.5f) << "the cursor keeps working";
    }
    EXPECT_EQ(mouse.GetZ(), 0);

    feed().focused = true;
    set.AcquireAll();
    set.UpdateAll();
    EXPECT_TRUE(keyboard.WasPressed(DIK_LCONTROL));
    EXPECT_TRUE(mouse.WasPressed(RIGHT_BUTTON));
    EXPECT_EQ(mouse.GetDeltaX(), 0) << "movement made without the focus is dropped";
    EXPECT_EQ(mouse.GetDeltaZ(), 0);
    set.UpdateAll();
    EXPECT_TRUE(keyboard.IsDown(DIK_LCONTROL));
    EXPECT_FALSE(keyboard.WasPressed(DIK_LCONTROL));
}

TEST_F(InputDevices, AFailedReadAcquiresAgainForTheNextUpdate)
{
    CKeyboard keyboard;
    feed().keys[DIK_ESCAPE] = 1;
    feed().focused = false;
    keyboard.Update();
    EXPECT_FALSE(keyboard.IsDown(DIK_ESCAPE));
    feed().focused = true; // focus back, but no activation seen yet
    keyboard.Update();
    EXPECT_FALSE(keyboard.IsDown(DIK_ESCAPE)) << "this update's read still fails";
    keyboard.Update();
    EXPECT_TRUE(keyboard.WasPressed(DIK_ESCAPE));
}

TEST_F(InputDevices, DevicesCreatedWithoutFocusAreAcquiredOnActivation)
{
    feed().focused = false;
    CInputDeviceSet set;
    feed().focused = true;
    feed().keys[DIK_SPACE] = 1;
    set.AcquireAll();
    set.UpdateAll();
    EXPECT_TRUE(set.GetKeyboard()->WasPressed(DIK_SPACE));
}

TEST_F(InputDevices, TheSetIsRegisteredWhileItExists)
{
    EXPECT_EQ(currentInputDeviceSet, nullptr);
    {
        CInputDeviceSet set;
        EXPECT_EQ(currentInputDeviceSet, &set);
        ASSERT_NE(set.GetMouse(), nullptr);
        ASSERT_NE(set.GetKeyboard(), nullptr);
        feed().buttons[LEFT_BUTTON] = 1;
        feed().keys[DIK_NEXT] = 1;
        set.UpdateAll();
        EXPECT_TRUE(set.GetMouse()->IsDown(LEFT_BUTTON));
        EXPECT_TRUE(set.GetKeyboard()->IsDown(DIK_NEXT));
    }
    EXPECT_EQ(currentInputDeviceSet, nullptr);
}

// A device whose reads always fail with the given result and whose
// acquisition answers from a list, the last answer repeating.
class ScriptedDevice final : public IDirectInputDevice8 {
public:
    ScriptedDevice(HRESULT readResult, std::vector<HRESULT> acquireResults)
        : readResult(readResult), acquireResults(std::move(acquireResults))
    {
    }
    ~ScriptedDevice() override = default;

    HRESULT SetDataFormat(const DIDATAFORMAT*) override { return DI_OK; }
    HRESULT SetCooperativeLevel(HWND, DWORD) override { return DI_OK; }
    HRESULT Acquire() override
    {
        const std::size_t i = acquireCount < acquireResults.size() ? acquireCount : acquireResults.size() - 1;
        ++acquireCount;
        return acquireResults[i];
    }
    HRESULT Unacquire() override { return DI_OK; }
    HRESULT GetDeviceState(DWORD size, void* data) override
    {
        std::memset(data, 0x80, size); // a failing read must not leave anything behind
        return readResult;
    }

    HRESULT readResult;
    std::vector<HRESULT> acquireResults;
    std::size_t acquireCount = 0;
};

struct Reader : CInputDevice {
    using CInputDevice::ReadImmediateState;
    void Update() override {}
    void Acquire() override {}
};

TEST(InputDeviceRead, ReacquisitionOfALostDeviceIsBoundedPerUpdate)
{
    struct Case {
        HRESULT read;
        std::vector<HRESULT> acquire;
        std::size_t attempts;
    };
    const Case cases[] = {
        {DIERR_INPUTLOST, {DIERR_INPUTLOST}, MAX_ACQUIRE_ATTEMPTS},
        {DIERR_INPUTLOST, {DIERR_INPUTLOST, DI_OK}, 2},
        {DIERR_NOTACQUIRED, {DI_OK}, 1},
        {DIERR_NOTACQUIRED, {DIERR_OTHERAPPHASPRIO}, 1},
    };
    for (const Case& c : cases) {
        ScriptedDevice device(c.read, c.acquire);
        BYTE state[KEYBOARD_STATE_SIZE];
        std::memset(state, 0x55, sizeof state);
        Reader::ReadImmediateState(&device, state, sizeof state);
        EXPECT_EQ(device.acquireCount, c.attempts);
        for (BYTE b : state)
            ASSERT_EQ(b, 0);
    }
}

TEST(InputDeviceRead, ADeviceNeverCreatedLeavesTheTargetAlone)
{
    BYTE state[4] = {1, 2, 3, 4};
    Reader::ReadImmediateState(nullptr, state, sizeof state);
    EXPECT_EQ(state[0], 1);
    EXPECT_EQ(state[3], 4);
}

TEST_F(InputDevices, StandInFollowsTheForegroundRules)
{
    EXPECT_EQ(DirectInput8Create(GetModuleHandleA(nullptr), 0x0700, nullptr), DIERR_INVALIDPARAM);
    IDirectInput8* input = nullptr;
    EXPECT_EQ(DirectInput8Create(GetModuleHandleA(nullptr), 0x0700, &input), DIERR_OLDDIRECTINPUTVERSION);
    EXPECT_EQ(input, nullptr);
    ASSERT_EQ(DirectInput8Create(GetModuleHandleA(nullptr), DIRECTINPUT_VERSION, &input), DI_OK);

    IDirectInputDevice8* device = nullptr;
    const GUID joystick = {1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
    EXPECT_EQ(input->CreateDevice(joystick, &device), DIERR_DEVICENOTREG);
    ASSERT_EQ(input->CreateDevice(GUID_SysKeyboard, &device), DI_OK);
    EXPECT_EQ(device->SetDataFormat(&c_dfDIMouse2), DIERR_INVALIDPARAM);
    ASSERT_EQ(device->SetDataFormat(&c_dfDIKeyboard), DI_OK);
    EXPECT_EQ(device->SetCooperativeLevel(nullptr, DISCL_FOREGROUND), DIERR_INVALIDPARAM);
    ASSERT_EQ(device->SetCooperativeLevel(nullptr, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND), DI_OK);

    BYTE keys[KEYBOARD_STATE_SIZE];
    EXPECT_EQ(device->GetDeviceState(sizeof keys, keys), DIERR_NOTACQUIRED);
    feed().focused = false;
    EXPECT_EQ(device->Acquire(), DIERR_OTHERAPPHASPRIO);
    feed().focused = true;
    EXPECT_EQ(device->Acquire(), DI_OK);
    EXPECT_EQ(device->Acquire(), DI_NOEFFECT);
    EXPECT_EQ(device->GetDeviceState(20, keys), DIERR_INVALIDPARAM);
    feed().keys[DIK_PRIOR] = 1;
    ASSERT_EQ(device->GetDeviceState(sizeof keys, keys), DI_OK);
    EXPECT_EQ(keys[DIK_PRIOR], DI_PRESSED);
    EXPECT_EQ(keys[DIK_NEXT], 0);

    feed().focused = false;
    EXPECT_EQ(device->GetDeviceState(sizeof keys, keys), DIERR_INPUTLOST);
    EXPECT_EQ(device->GetDeviceState(sizeof keys, keys), DIERR_NOTACQUIRED);
    device->Release();
    input->Release();
}

} // namespace

// Shows frames in the window from a thread of its own, so that the frame
// loop never waits for the window system. The loop hands over each frame's
// allocation and gets an earlier one back (the one copy is into the
// window); a frame handed over while the previous one is still being shown
// replaces the one waiting, so the window always gets the newest.
//
// Before the window is made, the window surface is tried; where it does not
// work, a streaming texture with each render driver is timed over a few
// frames and the cheapest, in time and processor time, is kept. Then all of SDL's rendering
// happens on the thread; the frame loop's thread only copies pixels.
#pragma once

#include "platform/ShellBackend.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

struct SDL_Window;

class CSdlPresenter {
public:
    CSdlPresenter() = default;
    ~CSdlPresenter() { Stop(); }
    CSdlPresenter(const CSdlPresenter&) = delete;
    CSdlPresenter& operator=(const CSdlPresenter&) = delete;

    // A way of showing frames, and whether the window must be made for GL.
    struct Path {
        int index = 0; // a render driver, or the window surface
        bool needsGl = false;
    };
    // Tries the ways of showing frames of width × height on a hidden trial
    // window (SDL may remake a window for a renderer, so the program's own
    // is made after, for the path chosen); false with a one-line reason
    // when none works.
    static bool PickPath(SDL_Window* trialWindow, int width, int height, Path& path, std::string& error);
    // Starts the thread, which shows frames of width × height through the
    // path; false with a one-line reason when it cannot (the thread is then gone).
    bool Start(SDL_Window* window, const Path& path, int width, int height, std::string& error);
    // Lets the thread finish the frame it is showing, then joins it.
    void Stop();
    // For a window whose display connection is gone: the thread may be stuck
    // in the window system for good, so it is told to stop and left to end
    // on its own (it owns what it still touches).
    void Abandon();
    // Takes the frame for showing and gives back the allocation of one the
    // thread is done with (or none at first); a frame larger than the one
    // the thread started with is shown cut to that size. The window gets the
    // rows the frame changed (ShellFrame::changedFirst), with those of any
    // frame it dropped for this one.
    void Hand(ShellFrame& frame);
    // The window lost what it showed (exposed, resized): the next frame is
    // shown whole.
    void ShowWhole();
    // Calls use with the newest frame handed over, if any was.
    void UseNewest(const std::function<void(const ShellFrame&)>& use);

    // The display's library cannot be trusted with two threads on one
    // connection when it breaks, so the window system is used by one thread
    // at a time. The frame loop's turn for taking events: true, with the
    // display its own until EndPump; false while the thread shows a frame,
    // and the thread's next frame then waits until the frame loop had its turn.
    bool BeginPump();
    void EndPump();

    // What the two threads share, behind its mutex.
    struct Shared;

private:
    std::thread thread;
    std::shared_ptr<Shared> shared;
};

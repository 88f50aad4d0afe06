// Shows frames in the window from a thread of its own, so that the frame
// loop never waits for the window system. The loop hands over a copy of each
// frame; a frame handed over while the previous one is still being shown
// replaces the one waiting, so the window always gets the newest.
//
// At start the thread tries every way SDL has to show a frame (a streaming
// texture with each render driver, and the window surface), times a few
// frames with each and keeps the fastest that works. All of SDL's rendering
// happens on that thread; the frame loop's thread only copies pixels.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct SDL_Window;

class CSdlPresenter {
public:
    CSdlPresenter() = default;
    ~CSdlPresenter() { Stop(); }
    CSdlPresenter(const CSdlPresenter&) = delete;
    CSdlPresenter& operator=(const CSdlPresenter&) = delete;

    // Starts the thread for frames of width × height and waits until it has
    // picked its way of showing them; false with a one-line reason when none
    // works (the thread is then gone).
    bool Start(SDL_Window* window, int width, int height, std::string& error);
    // Lets the thread finish the frame it is showing, then joins it.
    void Stop();
    // Copies the frame (width × height pixels, rows from the top) for showing.
    void Hand(const std::uint32_t* pixels, int width, int height);

private:
    struct Frame {
        std::vector<std::uint32_t> pixels;
        int width = 0, height = 0;
    };

    void Run(SDL_Window* window);

    std::thread thread;
    std::mutex mutex;
    std::condition_variable changed;
    // Under the mutex: the newest frame not yet taken, and what the thread says.
    Frame waiting;
    bool frameWaiting = false;
    bool stopping = false;
    bool started = false; // the thread has picked its path or given up
    std::string startError;
    // The frame loop's own: filled outside the lock, then swapped with waiting.
    Frame filling;
};

// The presenter on SDL's off-screen video driver, whose window surface stays
// readable: a frame goes into the window by the rows it changed, together
// with those of the frames dropped for it.
#include "platform/sdl/SdlPresenter.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <thread>
#include <vector>

namespace {

constexpr int SIZE = 8;

// A frame whose row y is rows[y] throughout, changed in rows first … end − 1.
ShellFrame Frame(const std::vector<std::uint32_t>& rows, int first, int end)
{
    ShellFrame frame;
    frame.size = SIZE * SIZE + 3;
    frame.pixels.reset(new std::uint32_t[frame.size]());
    frame.width = frame.height = SIZE;
    for (int y = 0; y < SIZE; ++y)
        for (int x = 0; x < SIZE; ++x)
            frame.pixels[static_cast<std::size_t>(y * SIZE + x)] = rows[static_cast<std::size_t>(y)];
    frame.changedFirst = first;
    frame.changedEnd = end;
    return frame;
}

// Each row of the window surface, by its first pixel, read while the
// presenter leaves the window system to this thread.
bool SurfaceRowsAre(CSdlPresenter& presenter, SDL_Window* window, const std::vector<std::uint32_t>& rows)
{
    if (!presenter.BeginPump())
        return false;
    bool same = true;
    if (SDL_Surface* surface = SDL_GetWindowSurface(window)) {
        for (int y = 0; y < SIZE; ++y) {
            const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(surface->pixels) +
                                                                     static_cast<std::ptrdiff_t>(y) * surface->pitch);
            same = same && (row[0] & 0xFFFFFF) == (rows[static_cast<std::size_t>(y)] & 0xFFFFFF);
        }
    }
    presenter.EndPump();
    return same;
}

bool WindowShows(CSdlPresenter& presenter, SDL_Window* window, const std::vector<std::uint32_t>& rows)
{
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!SurfaceRowsAre(presenter, window, rows))
        if (std::chrono::steady_clock::now() > giveUp)
            return false;
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

} // namespace

TEST(SdlPresenter, AWindowGetsTheRowsAFrameAndTheFramesDroppedForItChanged)
{
    // A hint, not the environment, which programs the suite starts later would inherit.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Window* trial = SDL_CreateWindow("", 0, 0, SIZE, SIZE, SDL_WINDOW_HIDDEN);
    SDL_Window* window = SDL_CreateWindow("", 0, 0, SIZE, SIZE, SDL_WINDOW_HIDDEN);
    ASSERT_TRUE(trial && window) << SDL_GetError();
    CSdlPresenter::Path path;
    std::string error;
    ASSERT_TRUE(CSdlPresenter::PickPath(trial, SIZE, SIZE, path, error)) << error;
    SDL_DestroyWindow(trial);
    {
        CSdlPresenter presenter;
        ASSERT_TRUE(presenter.Start(window, path, SIZE, SIZE, error)) << error;
        const std::vector<std::uint32_t> first{1, 1, 1, 1, 1, 1, 1, 1};
        ShellFrame frame = Frame(first, 0, SIZE);
        presenter.Hand(frame);
        ASSERT_TRUE(WindowShows(presenter, window, first));

        // While this thread holds the window system, the presenter takes at
        // most one of three frames: one at least is dropped for a newer one.
        // The last also differs in row 7, where it says it does not: the
        // window keeps the row it had.
        while (!presenter.BeginPump())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const struct {
            std::vector<std::uint32_t> rows;
            int first, end;
        } frames[] = {
            {{1, 1, 2, 2, 1, 1, 1, 1}, 2, 4},
            {{1, 1, 2, 2, 1, 3, 1, 1}, 5, 6},
            {{4, 1, 2, 2, 1, 3, 1, 9}, 0, 1},
        };
        for (const auto& f : frames) {
            frame = Frame(f.rows, f.first, f.end);
            presenter.Hand(frame);
        }
        presenter.EndPump();
        EXPECT_TRUE(WindowShows(presenter, window, {4, 1, 2, 2, 1, 3, 1, 1}));

        // A window that lost what it showed gets the next frame whole, even
        // one that changed nothing.
        presenter.ShowWhole();
        frame = Frame(frames[2].rows, 0, 0);
        presenter.Hand(frame);
        EXPECT_TRUE(WindowShows(presenter, window, frames[2].rows));
    }
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

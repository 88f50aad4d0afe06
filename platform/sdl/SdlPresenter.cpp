#include "platform/sdl/SdlPresenter.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <limits>
#include <utility>

namespace {

constexpr int WINDOW_SURFACE = -1; // the path index of SDL_UpdateWindowSurface
constexpr int TRIAL_FRAMES = 8;    // frames timed per path, after one to warm it up

// One way of showing frames: a renderer's streaming texture, or the window surface.
struct PresentPath {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int width = 0, height = 0;

    // driver: a render driver index, or WINDOW_SURFACE.
    bool Open(SDL_Window* w, int driver, int frameWidth, int frameHeight)
    {
        window = w;
        width = frameWidth;
        height = frameHeight;
        if (driver == WINDOW_SURFACE) {
            SDL_Surface* surface = SDL_GetWindowSurface(window);
            return surface && surface->format->format == SDL_PIXELFORMAT_RGB888 && surface->w >= width &&
                   surface->h >= height;
        }
        renderer = SDL_CreateRenderer(window, driver, 0);
        if (renderer)
            texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
        if (!texture) {
            Close();
            return false;
        }
        return true;
    }

    void Close()
    {
        if (texture)
            SDL_DestroyTexture(texture);
        if (renderer)
            SDL_DestroyRenderer(renderer);
        texture = nullptr;
        renderer = nullptr;
    }

    // False when the frame could not be shown.
    bool Show(const std::uint32_t* pixels, int frameWidth, int frameHeight)
    {
        const int w = std::min(frameWidth, width), h = std::min(frameHeight, height);
        const auto copyRows = [&](void* target, int pitch) {
            for (int y = 0; y < h; ++y)
                std::memcpy(static_cast<std::uint8_t*>(target) + static_cast<std::size_t>(y) * pitch,
                            pixels + static_cast<std::size_t>(y) * frameWidth, static_cast<std::size_t>(w) * 4);
        };
        if (!renderer) {
            SDL_Surface* surface = SDL_GetWindowSurface(window);
            if (!surface || SDL_LockSurface(surface) != 0)
                return false;
            copyRows(surface->pixels, surface->pitch);
            SDL_UnlockSurface(surface);
            return SDL_UpdateWindowSurface(window) == 0;
        }
        void* target = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(texture, nullptr, &target, &pitch) != 0)
            return false;
        copyRows(target, pitch);
        SDL_UnlockTexture(texture);
        if (SDL_RenderCopy(renderer, texture, nullptr, nullptr) != 0)
            return false;
        SDL_RenderPresent(renderer);
        return true;
    }
};

// Seconds per frame shown through the path, or infinity when it fails.
double TimePath(SDL_Window* window, int driver, int width, int height, const std::vector<std::uint32_t>& frame)
{
    PresentPath path;
    if (!path.Open(window, driver, width, height))
        return std::numeric_limits<double>::infinity();
    bool works = path.Show(frame.data(), width, height);
    const auto begin = std::chrono::steady_clock::now();
    for (int i = 0; i < TRIAL_FRAMES && works; ++i)
        works = path.Show(frame.data(), width, height);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - begin;
    path.Close();
    return works ? elapsed.count() / TRIAL_FRAMES : std::numeric_limits<double>::infinity();
}

} // namespace

bool CSdlPresenter::Start(SDL_Window* window, int width, int height, std::string& error)
{
    const std::size_t size = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    waiting = {std::vector<std::uint32_t>(size), width, height};
    filling = waiting;
    frameWaiting = stopping = started = false;
    thread = std::thread(&CSdlPresenter::Run, this, window);
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [this] { return started; });
    if (startError.empty())
        return true;
    error = startError;
    lock.unlock();
    thread.join();
    return false;
}

void CSdlPresenter::Stop()
{
    if (!thread.joinable())
        return;
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
    }
    changed.notify_one();
    thread.join();
}

void CSdlPresenter::Hand(const std::uint32_t* pixels, int width, int height)
{
    if (!thread.joinable())
        return;
    const std::size_t size = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    filling.pixels.resize(size); // the same size every frame: no allocation
    std::memcpy(filling.pixels.data(), pixels, size * sizeof(std::uint32_t));
    filling.width = width;
    filling.height = height;
    {
        std::lock_guard<std::mutex> lock(mutex);
        std::swap(filling, waiting); // a frame still waiting is dropped for the newer one
        frameWaiting = true;
    }
    changed.notify_one();
}

void CSdlPresenter::Run(SDL_Window* window)
{
    // SDL keeps per-thread data (its error text) for threads it did not
    // start; this one gives it back when it ends.
    struct ThreadDataReleased {
        ~ThreadDataReleased() { SDL_TLSCleanup(); }
    } threadData;

    int width, height;
    {
        std::lock_guard<std::mutex> lock(mutex);
        width = waiting.width;
        height = waiting.height;
    }
    // The fastest path that works, timed on a black frame.
    const std::vector<std::uint32_t> black(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0u);
    int best = 0;
    double bestTime = std::numeric_limits<double>::infinity();
    for (int driver = 0; driver < SDL_GetNumRenderDrivers(); ++driver) {
        const double t = TimePath(window, driver, width, height, black);
        if (t < bestTime) {
            best = driver;
            bestTime = t;
        }
    }
    // Last: once a window has a surface, not every renderer can take it over.
    const double surfaceTime = TimePath(window, WINDOW_SURFACE, width, height, black);
    if (surfaceTime < bestTime) {
        best = WINDOW_SURFACE;
        bestTime = surfaceTime;
    }
    PresentPath path;
    const bool opened = bestTime < std::numeric_limits<double>::infinity() && path.Open(window, best, width, height);
    {
        std::lock_guard<std::mutex> lock(mutex);
        started = true;
        if (!opened)
            startError = std::string("cannot present frames: ") + SDL_GetError();
    }
    changed.notify_all();
    if (!opened)
        return;

    Frame showing = {std::vector<std::uint32_t>(black.size()), width, height};
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(mutex);
            changed.wait(lock, [this] { return frameWaiting || stopping; });
            if (stopping)
                break;
            std::swap(showing, waiting);
            frameWaiting = false;
        }
        path.Show(showing.pixels.data(), showing.width, showing.height);
    }
    path.Close();
}

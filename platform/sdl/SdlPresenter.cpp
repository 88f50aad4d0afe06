#include "platform/sdl/SdlPresenter.h"

#include "platform/Letterbox.h"
#include "platform/sdl/DisplayConnection.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <cstring>
#include <limits>
#include <mutex>
#include <new>
#include <utility>

namespace {

constexpr int WINDOW_SURFACE = -1; // the path index of SDL_UpdateWindowSurface
constexpr int TRIAL_FRAMES = 8;    // frames timed per path, after one to warm it up
constexpr std::chrono::milliseconds START_POLL{50}; // how often a waiting start looks at the display

// The frame's w × h pixels (rows frameWidth apart) scaled into the window
// surface between black bars. Linear filtering: scaled down to fit a smaller
// screen, the nearest pixel would drop whole rows and columns, and with
// them strokes of the one-pixel text and lines; scaled up, it would make
// pixels of uneven sizes.
bool ShowScaled(SDL_Surface* surface, const std::uint32_t* pixels, int frameWidth, int w, int h)
{
    const LetterboxRect box = Letterbox(w, h, surface->w, surface->h);
    const SDL_Rect bars[] = {
        {0, 0, surface->w, box.y},                                      // top
        {0, box.y + box.height, surface->w, surface->h - box.y - box.height}, // bottom
        {0, box.y, box.x, box.height},                                  // left
        {box.x + box.width, box.y, surface->w - box.x - box.width, box.height}, // right
    };
    if (SDL_FillRects(surface, bars, 4, 0) != 0)
        return false;
    // Read only: the frame's 0xAARRGGBB words in the surface's own format, as the stretch needs.
    SDL_Surface* frame = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(pixels), w, h, 32, frameWidth * 4,
                                                            SDL_PIXELFORMAT_RGB888);
    if (!frame)
        return false;
    SDL_Rect placed{box.x, box.y, box.width, box.height};
    const bool shown = SDL_SoftStretchLinear(frame, nullptr, surface, &placed) == 0;
    SDL_FreeSurface(frame);
    return shown;
}

// One way of showing frames: a renderer's streaming texture, or the window surface.
struct PresentPath {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int width = 0, height = 0;
    // The window surface shown last and the frame's size in it, while it
    // held the frame unscaled: only then can a frame go in by its changed rows.
    SDL_Surface* surfaceShown = nullptr;
    int shownWidth = 0, shownHeight = 0;

    // driver: a render driver index, or WINDOW_SURFACE. With vsync, a
    // renderer of the graphics hardware waits for the display's refresh (the
    // software one would only sleep to imitate it).
    bool Open(SDL_Window* w, int driver, int frameWidth, int frameHeight, bool vsync)
    {
        window = w;
        width = frameWidth;
        height = frameHeight;
        if (driver == WINDOW_SURFACE) {
            SDL_Surface* surface = SDL_GetWindowSurface(window);
            return surface && surface->format->format == SDL_PIXELFORMAT_RGB888;
        }
        SDL_RendererInfo info;
        const bool hardware = SDL_GetRenderDriverInfo(driver, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) == 0;
        renderer = SDL_CreateRenderer(window, driver, vsync && hardware ? SDL_RENDERER_PRESENTVSYNC : 0);
        if (renderer)
            texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
        if (texture) // see ShowScaled
            SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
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

    // False when the frame could not be shown. A window of the frame's size
    // gets its pixels as they are; any other, the frame scaled into it.
    // Outside the rows first … end − 1 the frame is the one shown last, and
    // a window surface that still holds that one gets only those rows.
    bool Show(const std::uint32_t* pixels, int frameWidth, int frameHeight, int first, int end)
    {
        const int w = std::min(frameWidth, width), h = std::min(frameHeight, height);
        const auto copyRows = [&](void* target, int pitch, int from, int to) {
            for (int y = from; y < to; ++y)
                std::memcpy(static_cast<std::uint8_t*>(target) + static_cast<std::size_t>(y) * pitch,
                            pixels + static_cast<std::size_t>(y) * frameWidth, static_cast<std::size_t>(w) * 4);
        };
        if (!renderer) {
            SDL_Surface* surface = SDL_GetWindowSurface(window);
            if (!surface)
                return false;
            if (surface->w != w || surface->h != h) {
                surfaceShown = nullptr;
                if (!ShowScaled(surface, pixels, frameWidth, w, h))
                    return false;
                return SDL_UpdateWindowSurface(window) == 0;
            }
            if (surface != surfaceShown || w != shownWidth || h != shownHeight) {
                first = 0;
                end = h;
            }
            first = std::clamp(first, 0, h);
            end = std::clamp(end, first, h);
            if (first == end)
                return true; // the window shows this frame already
            surfaceShown = nullptr; // until it holds the whole frame
            if (SDL_LockSurface(surface) != 0)
                return false;
            copyRows(surface->pixels, surface->pitch, first, end);
            SDL_UnlockSurface(surface);
            const SDL_Rect rows{0, first, w, end - first};
            if (SDL_UpdateWindowSurfaceRects(window, &rows, 1) != 0)
                return false;
            surfaceShown = surface;
            shownWidth = w;
            shownHeight = h;
            return true;
        }
        void* target = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(texture, nullptr, &target, &pitch) != 0)
            return false;
        copyRows(target, pitch, 0, h); // a locked texture's pixels are undefined
        SDL_UnlockTexture(texture);
        int outputWidth = width, outputHeight = height;
        if (SDL_GetRendererOutputSize(renderer, &outputWidth, &outputHeight) != 0)
            return false;
        SDL_Rect placed{0, 0, outputWidth, outputHeight};
        if (outputWidth != width || outputHeight != height) {
            const LetterboxRect box = Letterbox(width, height, outputWidth, outputHeight);
            placed = SDL_Rect{box.x, box.y, box.width, box.height};
            if (SDL_SetRenderDrawColor(renderer, 0, 0, 0, SDL_ALPHA_OPAQUE) != 0 || SDL_RenderClear(renderer) != 0)
                return false;
        }
        if (SDL_RenderCopy(renderer, texture, nullptr, &placed) != 0)
            return false;
        SDL_RenderPresent(renderer);
        return true;
    }
};

// What a frame shown through the path costs: the seconds it takes plus the
// processor seconds of every thread of the process meanwhile (a driver that
// renders on threads of its own is quick but dear), or infinity when it fails.
double TimePath(SDL_Window* window, int driver, int width, int height, const std::uint32_t* frame)
{
    PresentPath path;
    if (!path.Open(window, driver, width, height, false))
        return std::numeric_limits<double>::infinity();
    bool works = path.Show(frame, width, height, 0, height);
    const auto begin = std::chrono::steady_clock::now();
    const std::clock_t cpuBegin = std::clock();
    for (int i = 0; i < TRIAL_FRAMES && works; ++i) // each whole, as a frame that changes everywhere
        works = path.Show(frame, width, height, 0, height);
    const double cpu = static_cast<double>(std::clock() - cpuBegin) / CLOCKS_PER_SEC;
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - begin;
    path.Close();
    return works ? (elapsed.count() + cpu) / TRIAL_FRAMES : std::numeric_limits<double>::infinity();
}

// A black frame of w × h pixels for timing the paths; a failed allocation leaves none.
std::unique_ptr<std::uint32_t[]> BlackFrame(int w, int h)
{
    return std::unique_ptr<std::uint32_t[]>(new (std::nothrow)
                                                std::uint32_t[static_cast<std::size_t>(w) * static_cast<std::size_t>(h)]());
}

} // namespace

struct CSdlPresenter::Shared {
    std::mutex mutex;
    std::condition_variable changed;
    // Under the mutex: the newest frame not yet taken, the one the thread
    // shows (which it only reads), and what the thread says.
    ShellFrame waiting;
    bool frameWaiting = false;
    ShellFrame showing;
    std::atomic<bool> stopping{false};
    std::atomic<bool> showWhole{false}; // the window lost what it showed
    bool started = false; // the thread has picked its path or given up
    std::string startError;
    // Whose turn it is at the window system (see BeginPump).
    std::mutex display;
    std::condition_variable displayFree;
    std::atomic<bool> pumpWanted{false};
};

namespace {

void Run(const std::shared_ptr<CSdlPresenter::Shared>& shared, SDL_Window* window, int pathIndex, int width,
         int height)
{
    // SDL keeps per-thread data (its error text) for threads it did not
    // start; this one gives it back when it ends.
    struct ThreadDataReleased {
        ~ThreadDataReleased() { SDL_TLSCleanup(); }
    } threadData;

    PresentPath path;
    const bool opened = path.Open(window, pathIndex, width, height, true);
    {
        std::lock_guard<std::mutex> lock(shared->mutex);
        shared->started = true;
        if (!opened)
            shared->startError = std::string("cannot present frames: ") + SDL_GetError();
    }
    shared->changed.notify_all();
    if (!opened)
        return;

    for (;;) {
        {
            std::unique_lock<std::mutex> lock(shared->mutex);
            shared->changed.wait(lock, [&] { return shared->frameWaiting || shared->stopping; });
            if (shared->stopping)
                break;
            std::swap(shared->showing, shared->waiting);
            shared->frameWaiting = false;
        }
        const ShellFrame& showing = shared->showing; // replaced only by this thread
        std::unique_lock<std::mutex> display(shared->display);
        shared->displayFree.wait(display, [&] { return !shared->pumpWanted || shared->stopping; });
        if (shared->stopping)
            break;
        const bool whole = shared->showWhole.exchange(false);
        path.Show(showing.pixels.get(), showing.width, showing.height, whole ? 0 : showing.changedFirst,
                  whole ? showing.height : showing.changedEnd);
    }
    path.Close();
}

} // namespace

bool CSdlPresenter::PickPath(SDL_Window* trialWindow, int width, int height, Path& path, std::string& error)
{
    const std::unique_ptr<std::uint32_t[]> black = BlackFrame(width, height);
    if (!black) {
        error = "cannot present frames: Out of memory";
        return false;
    }
    // The window surface costs one copy per frame and loads no graphics
    // driver (a software one burns several cores and a hundred megabytes
    // for the same picture): it is kept whenever it works. Left to itself,
    // SDL would back it with a renderer, or make a GL context to decide.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (TimePath(trialWindow, WINDOW_SURFACE, width, height, black.get()) < std::numeric_limits<double>::infinity()) {
        path = Path{WINDOW_SURFACE, false};
        return true;
    }
    std::string firstError = SDL_GetError();
    // A window that has had a surface cannot always take a renderer: the
    // renderers are timed on a new one.
    SDL_Window* rendererTrial = SDL_CreateWindow("", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                                 SDL_WINDOW_HIDDEN);
    if (!rendererTrial) {
        error = "cannot present frames: " + firstError;
        return false;
    }
    int best = 0;
    double bestCost = std::numeric_limits<double>::infinity();
    for (int driver = 0; driver < SDL_GetNumRenderDrivers(); ++driver) {
        const double cost = TimePath(rendererTrial, driver, width, height, black.get());
        if (cost < bestCost) {
            best = driver;
            bestCost = cost;
        }
    }
    const bool found = bestCost < std::numeric_limits<double>::infinity();
    if (found) {
        path.index = best;
        SDL_RendererInfo info;
        path.needsGl = SDL_GetRenderDriverInfo(best, &info) == 0 && info.name &&
                       std::strncmp(info.name, "opengl", 6) == 0;
        // Once more, so that SDL's context settings are this driver's when
        // the real window is made for it.
        PresentPath again;
        if (again.Open(rendererTrial, best, width, height, false))
            again.Close();
    } else {
        error = "cannot present frames: " + firstError;
    }
    SDL_DestroyWindow(rendererTrial);
    return found;
}

bool CSdlPresenter::Start(SDL_Window* window, const Path& path, int width, int height, std::string& error)
{
    shared = std::make_shared<Shared>();
    thread = std::thread(Run, shared, window, path.index, width, height);
    std::unique_lock<std::mutex> lock(shared->mutex);
    // Opening the path talks to the display: one that goes away meanwhile
    // may leave the thread waiting for good.
    while (!shared->changed.wait_for(lock, START_POLL, [this] { return shared->started; }))
        if (DisplayConnectionHungUp()) {
            error = "the display connection was lost";
            lock.unlock();
            Abandon();
            return false;
        }
    if (shared->startError.empty())
        return true;
    error = shared->startError;
    lock.unlock();
    thread.join();
    shared.reset();
    return false;
}

namespace {

// Tells the thread to stop wherever it waits.
void TellToStop(CSdlPresenter::Shared& shared)
{
    {
        std::lock_guard<std::mutex> lock(shared.mutex);
        shared.stopping = true;
    }
    shared.changed.notify_one();
}

} // namespace

void CSdlPresenter::Stop()
{
    if (!thread.joinable())
        return;
    TellToStop(*shared);
    {
        std::lock_guard<std::mutex> display(shared->display); // so that a wait for the pump sees it
    }
    shared->displayFree.notify_one();
    thread.join();
    shared.reset();
}

void CSdlPresenter::Abandon()
{
    if (!thread.joinable())
        return;
    TellToStop(*shared);
    shared->displayFree.notify_one();
    thread.detach();
    shared.reset();
}

bool CSdlPresenter::BeginPump()
{
    if (!shared)
        return true;
    if (shared->display.try_lock())
        return true;
    shared->pumpWanted = true;
    return false;
}

void CSdlPresenter::EndPump()
{
    if (!shared)
        return;
    shared->pumpWanted = false;
    shared->display.unlock();
    shared->displayFree.notify_one();
}

void CSdlPresenter::Hand(ShellFrame& frame)
{
    if (!shared)
        return;
    {
        std::lock_guard<std::mutex> lock(shared->mutex);
        std::swap(frame, shared->waiting);
        if (shared->frameWaiting) { // dropped for the newer one, which then changes its rows too
            ShellFrame& newer = shared->waiting;
            if (frame.changedFirst < frame.changedEnd) {
                newer.changedFirst = newer.changedFirst < newer.changedEnd
                                         ? std::min(newer.changedFirst, frame.changedFirst)
                                         : frame.changedFirst;
                newer.changedEnd = std::max(newer.changedEnd, frame.changedEnd);
            }
        }
        shared->frameWaiting = true;
    }
    shared->changed.notify_one();
}

void CSdlPresenter::ShowWhole()
{
    if (shared)
        shared->showWhole = true;
}

void CSdlPresenter::UseNewest(const std::function<void(const ShellFrame&)>& use)
{
    if (!shared)
        return;
    std::lock_guard<std::mutex> lock(shared->mutex);
    const ShellFrame& newest = shared->frameWaiting ? shared->waiting : shared->showing;
    if (newest.pixels)
        use(newest);
}

#include "platform/VideoRecorder.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <vector>

namespace {

// Odd sizes get a column or row of padding: 4:2:0 chroma covers 2 × 2 pixels.
constexpr const char* EVEN_SIZE_FILTER = "pad=ceil(iw/2)*2:ceil(ih/2)*2";

struct VideoFormat {
    const char* extension;
    bool evenSize; // its chroma needs an even width and height
    std::vector<std::string> output; // ffmpeg's options for the output
    // What every file of the container holds at offset: an output without it
    // is no video, however ffmpeg exited.
    std::string signature;
    std::size_t offset;
};

const std::string EBML_SIGNATURE = "\x1A\x45\xDF\xA3"; // Matroska and WebM

const VideoFormat VIDEO_FORMATS[] = {
    // yuv420p and the index at the front: what every browser's player plays.
    // The fastest preset: the frame cycle waits for the encoder when it falls behind.
    {".mp4", true,
     {"-c:v", "libx264", "-preset", "ultrafast", "-crf", "18", "-pix_fmt", "yuv420p",
      "-movflags", "+faststart", "-f", "mp4"},
     "ftyp", 4},
    {".webm", true,
     {"-c:v", "libvpx-vp9", "-deadline", "realtime", "-cpu-used", "8", "-row-mt", "1",
      "-b:v", "0", "-crf", "32", "-pix_fmt", "yuv420p", "-f", "webm"},
     EBML_SIGNATURE, 0},
    // Each frame its palette, made from its own colours: no frame waits for
    // the whole video, as one palette for all of them would need.
    {".gif", false,
     {"-filter_complex", "split[a][b];[a]palettegen=stats_mode=single[p];[b][p]paletteuse=new=1", "-f", "gif"},
     "GIF8", 0},
    {".mkv", false, {"-c:v", "ffv1", "-threads", "8", "-slices", "16", "-pix_fmt", "bgr0", "-f", "matroska"},
     EBML_SIGNATURE, 0},
};

const VideoFormat* FormatOf(const std::string& path)
{
    std::string extension = std::filesystem::path(path).extension().string();
    for (char& c : extension)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    for (const VideoFormat& format : VIDEO_FORMATS)
        if (extension == format.extension)
            return &format;
    return nullptr;
}

// Whether the file begins as a video of the format does.
bool HoldsSignature(const std::string& file, const VideoFormat& format)
{
    std::ifstream in(file, std::ios::binary);
    std::string head(format.offset + format.signature.size(), '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    return in.gcount() == static_cast<std::streamsize>(head.size()) && head.substr(format.offset) == format.signature;
}

// Whether the process of that ID has gone (so a file it left is stale).
bool ProcessEnded(long owner)
{
#ifdef _WIN32
    (void)owner; // no recording runs there
    return false;
#else
    return owner <= std::numeric_limits<pid_t>::max() && ::kill(static_cast<pid_t>(owner), 0) != 0 && errno == ESRCH;
#endif
}

// Removes the temporaries of videos in folder that a run which has since
// died (a kill -9, a power cut) left behind; a running recording's are kept.
void RemoveStaleTemporaries(const std::filesystem::path& folder)
{
    std::error_code code, ignored;
    for (std::filesystem::directory_iterator entry(folder, code), end; !code && entry != end; entry.increment(code)) {
        std::string target;
        const long owner = TemporaryOwner(entry->path().filename().string(), target);
        if (owner > 0 && FormatOf(target) && ProcessEnded(owner) && entry->is_regular_file(ignored))
            std::filesystem::remove(entry->path(), ignored);
    }
}

} // namespace

bool IsVideoFileName(const std::string& path) { return FormatOf(path) != nullptr; }

CVideoRecorder::~CVideoRecorder() { StopWriter(); }

bool CVideoRecorder::Open(const std::string& target, int frameWidth, int frameHeight, int fps, std::string& error)
{
    const VideoFormat* format = FormatOf(target);
    if (!format) {
        error = target + ": not a .mp4, .webm, .gif or .mkv name";
        return false;
    }
    path = target;
    file = std::make_unique<CAtomicFile>(target);
    if (!file->Stream())
        return file->Commit(error); // says why there is no temporary
    // Where the temporaries go (beside the file a link leads to); ours has a
    // live owner and stays.
    const std::filesystem::path folder = std::filesystem::path(file->TemporaryPath()).parent_path();
    RemoveStaleTemporaries(folder.empty() ? std::filesystem::path(".") : folder);
    width = frameWidth;
    height = frameHeight;
    // The pixels are 0xAARRGGBB words: B, G, R, A in memory; the A is not shown.
    std::vector<std::string> arguments = {"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-f",
                                          "rawvideo", "-pix_fmt", "bgr0", "-video_size",
                                          std::to_string(width) + "x" + std::to_string(height), "-framerate",
                                          std::to_string(fps), "-i", "pipe:0"};
    if (format->evenSize && (width % 2 != 0 || height % 2 != 0))
        arguments.insert(arguments.end(), {"-vf", EVEN_SIZE_FILTER});
    arguments.insert(arguments.end(), format->output.begin(), format->output.end());
    arguments.push_back("-y");
    arguments.push_back(file->TemporaryPath());
    std::string reason;
    if (!ffmpeg.Start(arguments, reason)) {
        error = target + ": " + reason;
        file.reset();
        return false;
    }
    handed.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    writer = std::thread(&CVideoRecorder::WriteFrames, this);
    return true;
}

void CVideoRecorder::WriteFrames()
{
    std::vector<std::uint32_t> writing(handed.size());
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(mutex);
            changed.wait(lock, [this] { return frameHanded || closing; });
            if (!frameHanded)
                return;
            writing.swap(handed);
            frameHanded = false;
        }
        changed.notify_all();
        if (!ffmpeg.Write(writing.data(), writing.size() * sizeof writing[0])) {
            const std::lock_guard<std::mutex> lock(mutex);
            writeFailed = true;
            changed.notify_all();
            return;
        }
    }
}

void CVideoRecorder::StopWriter()
{
    if (!writer.joinable())
        return;
    {
        const std::lock_guard<std::mutex> lock(mutex);
        closing = true;
    }
    changed.notify_all();
    writer.join();
}

void CVideoRecorder::WriteFrame(const std::uint32_t* pixels, int frameWidth, int frameHeight)
{
    if (!failure.empty() || !file)
        return;
    if (frameWidth != width || frameHeight != height) {
        failure = "the frame's size changed to " + std::to_string(frameWidth) + " x " + std::to_string(frameHeight);
        return;
    }
    std::unique_lock<std::mutex> lock(mutex);
    // Bounded once a stop was asked: the writer then gives up on an ffmpeg
    // that takes nothing (CProcessPipe::Write).
    changed.wait(lock, [this] { return !frameHanded || writeFailed; });
    if (writeFailed) {
        failure = "ffmpeg took no more frames";
        return;
    }
    std::copy(pixels, pixels + handed.size(), handed.begin());
    frameHanded = true;
    ++frames;
    lock.unlock();
    changed.notify_all();
}

bool CVideoRecorder::Finish(std::string& error)
{
    if (!file) {
        error = path + ": the recording was not started";
        return false;
    }
    StopWriter();
    if (writeFailed && failure.empty())
        failure = "ffmpeg took no more frames";
    // A video of no frame would be an empty file (or no valid one at all).
    if (frames == 0 && failure.empty())
        failure = "no frame was presented";
    std::string reason;
    const bool encoded = ffmpeg.Finish(reason);
    if (encoded && failure.empty() && !HoldsSignature(file->TemporaryPath(), *FormatOf(path)))
        failure = "ffmpeg exited well but wrote no " + std::string(FormatOf(path)->extension + 1) + " video";
    if (!encoded || !failure.empty()) {
        error = path + ": " + (encoded ? failure : "ffmpeg failed: " + reason);
        file.reset(); // removes the temporary
        return false;
    }
    const bool committed = file->Commit(error);
    file.reset();
    return committed;
}

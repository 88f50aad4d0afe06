// Writes frames of 0xAARRGGBB pixels as a video through the ffmpeg program,
// whole or not at all: ffmpeg writes a temporary next to the target
// (platform/AtomicFile.h), which replaces the target only once ffmpeg has
// taken every frame and exited well. The name's extension chooses the
// format: .mp4 H.264, .webm VP9, .gif with a palette made for the video,
// .mkv FFV1 (lossless: every pixel as drawn). A video is taken only when
// ffmpeg exited with status 0 and the file begins as one of its format does.
// The temporary's name holds this process's ID; opening a recording removes
// the temporaries of videos that dead runs left in the target's folder. A
// thread of its own writes the frames into the pipe, so the frame cycle only
// copies each one and goes on drawing while ffmpeg takes it; it waits only
// when ffmpeg has not yet taken the frame before, and once a stop signal
// came no longer than the pipe lets a stalled ffmpeg hold it
// (platform/ProcessPipe.h).
#pragma once

#include "platform/AtomicFile.h"
#include "platform/ProcessPipe.h"

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

constexpr int DEFAULT_RECORD_FPS = 60; // frames per second of the video
constexpr int MAX_RECORD_FPS = 1000;

// Whether the name ends in an extension the recorder writes.
bool IsVideoFileName(const std::string& path);

class CVideoRecorder {
public:
    CVideoRecorder() = default;
    // Without Finish the video is dropped: the target stays as it was.
    ~CVideoRecorder();
    CVideoRecorder(const CVideoRecorder&) = delete;
    CVideoRecorder& operator=(const CVideoRecorder&) = delete;

    // Starts ffmpeg for frames of width × height; false with a one-line
    // reason (ffmpeg missing, the target refused).
    bool Open(const std::string& path, int width, int height, int fps, std::string& error);
    // One frame, rows from the top; after a failed write, or a frame of
    // another size than Open was given, the rest are dropped and Finish
    // tells why.
    void WriteFrame(const std::uint32_t* pixels, int width, int height);
    // Ends the video and puts it in place; false with a one-line reason, and
    // the target untouched (also when no frame came).
    bool Finish(std::string& error);
    long long FramesWritten() const { return frames; }

private:
    // The writer thread: each frame handed over, into the pipe, until closed.
    void WriteFrames();
    // Ends the writer thread once it has written what it was handed.
    void StopWriter();

    std::string path;
    std::unique_ptr<CAtomicFile> file;
    CProcessPipe ffmpeg;
    int width = 0, height = 0;
    long long frames = 0; // handed to the writer
    std::string failure;  // why frames were dropped

    std::thread writer;
    std::mutex mutex; // guards the four below
    std::condition_variable changed;
    std::vector<std::uint32_t> handed; // the frame the writer is to write next
    bool frameHanded = false;
    bool closing = false;
    bool writeFailed = false; // ffmpeg took no more: the writer has ended
};

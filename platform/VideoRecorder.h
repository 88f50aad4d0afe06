// Writes frames of 0xAARRGGBB pixels as a video through the ffmpeg program,
// whole or not at all: ffmpeg writes a temporary next to the target
// (platform/AtomicFile.h), which replaces the target only once ffmpeg has
// taken every frame and exited well. The name's extension chooses the
// format: .mp4 H.264, .webm VP9, .gif with a palette made for the video,
// .mkv FFV1 (lossless: every pixel as drawn).
#pragma once

#include "platform/AtomicFile.h"
#include "platform/ProcessPipe.h"

#include <cstdint>
#include <memory>
#include <string>

constexpr int DEFAULT_RECORD_FPS = 60; // frames per second of the video
constexpr int MAX_RECORD_FPS = 1000;

// Whether the name ends in an extension the recorder writes.
bool IsVideoFileName(const std::string& path);

class CVideoRecorder {
public:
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
    std::string path;
    std::unique_ptr<CAtomicFile> file;
    CProcessPipe ffmpeg;
    int width = 0, height = 0;
    long long frames = 0;
    std::string failure; // why frames were dropped
};

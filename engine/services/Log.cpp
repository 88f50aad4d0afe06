#include "engine/services/Log.h"

#include "engine/services/Version.h"
#include "engine/services/WorkingFolder.h"
#include "platform/Win32.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

namespace {

std::FILE* logStream = nullptr;
constexpr const char* LOG_FILE_NAME = "Log.txt";

// The build's own stamp, fixed when this file is compiled.
constexpr const char* BUILD_TIME = __TIME__;
constexpr const char* BUILD_DATE = __DATE__;

void CloseLogAtExit() { CloseLog(); }

struct LogOpener {
    LogOpener()
    {
        OpenLog();
        std::atexit(CloseLogAtExit);
    }
} logOpener;

} // namespace

void OpenLog()
{
    CloseLog();
    // In the starting folder, or installed, in the user's data folder.
    std::string path = LOG_FILE_NAME;
    if (RunsInstalled()) {
        char folder[HOST_PATH_BUFFER];
        path = std::string(GetUserFilesFolder(folder, sizeof folder)) + "/" + LOG_FILE_NAME;
    }
    logStream = std::fopen(path.c_str(), "w");
    if (!logStream)
        return;
    const std::time_t now = std::time(nullptr);
    // One thread only, so the C library's shared result buffer is safe here.
    const std::tm* local = std::localtime(&now);
    char stamp[32] = "";
    if (local)
        std::strftime(stamp, sizeof stamp, "%m/%d/%y %H:%M:%S", local);
    // "Mmm dd yyyy" from the compiler has a space-padded day, as it always had;
    // the version follows the banner on its line.
    LogPrintf(">>>>>>>>>>>> %s <<<<<<<<<<<<< Compiled at %s %s, %s\n", stamp, BUILD_TIME, BUILD_DATE,
              PROGRAM_VERSION);
}

void CloseLog()
{
    if (!logStream)
        return;
    std::fflush(logStream);
    std::fclose(logStream);
    logStream = nullptr;
}

void LogPrintf(const char* format, ...)
{
    if (!logStream)
        return;
    char buffer[LOG_MESSAGE_MAX + 1];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    buffer[LOG_MESSAGE_MAX] = '\0';
    std::fputs(buffer, logStream);
    std::fflush(logStream);
}

// The program entry: builds the one application object, starts it and runs
// its message loop.
#include "app/InputScript.h"
#include "app/Main.h"
#include "app/Options.h"
#include "app/ProgressReport.h"
#include "engine/services/WorkingFolder.h"
#include "platform/Win32.h"
#include "platform/InputFeed.h"
#include "world/StateDump.h"
#include "world/StatisticsCsv.h"
#include "world/World.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

// The program moves into its data folder at start-up; file options name
// files in the folder it was started from.
void AnchorToStartFolder(std::string& path)
{
    if (path.empty() || std::filesystem::path(path).is_absolute())
        return;
    char folder[HOST_PATH_BUFFER];
    path = (std::filesystem::path(GetWorkingDirectory(folder, sizeof folder)) / path).string();
}

} // namespace

int main(int argc, char** argv)
{
    ConnectToStartingConsole();
    ProgramOptions options;
    std::string error;
    if (!ParseProgramOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "swimlab: %s\n%s", error.c_str(), PROGRAM_USAGE);
        return 2;
    }
    if (options.help) {
        std::fputs(PROGRAM_USAGE, stdout);
        std::fputs(PROGRAM_FORMATS, stdout);
        std::printf("\nColumns of the --stats file:\n  %s\n", STATISTICS_CSV_HEADER);
        return 0;
    }

    AnchorToStartFolder(options.shell.screenshot);
    AnchorToStartFolder(options.inputScript);
    AnchorToStartFolder(options.dumpState);
    AnchorToStartFolder(options.stats);

    InputScript script;
    if (!options.inputScript.empty() && !LoadInputScript(options.inputScript.c_str(), script, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }

    CStatisticsCsv statistics;
    if (!options.stats.empty() && !statistics.Open(options.stats.c_str())) {
        std::fprintf(stderr, "swimlab: cannot write the statistics file %s: %s\n", options.stats.c_str(),
                     std::strerror(errno));
        return 2;
    }

    CMainApp* app = new CMainApp();
    app->SetOptions(options.shell);
    app->overlayAtStart = options.overlay;
    CProgressReport progress;
    const bool reportProgress = options.shell.headless;
    const bool writeStatistics = !options.stats.empty();
    bool statisticsFailed = false;
    if (reportProgress || writeStatistics)
        app->SetStepHook([&](const CWorld& world) {
            if (reportProgress)
                progress.AfterStep(world);
            if (writeStatistics && !statistics.Append(world.statistics) && !statisticsFailed) {
                statisticsFailed = true;
                std::fprintf(stderr, "swimlab: cannot write the statistics file %s\n", options.stats.c_str());
            }
        });
    if (!options.inputScript.empty())
        app->SetTurnHook([&script](long long turn) { ApplyInputScriptTurn(script, turn, GetInputFeed()); });
    if (!options.dumpState.empty())
        app->SetFramesReachedHook([app, &options] {
            if (app->World() && !WriteStateDump(*app->World(), options.dumpState.c_str()))
                std::fprintf(stderr, "swimlab: cannot write the state dump %s\n", options.dumpState.c_str());
        });
    if (FAILED(app->Start(nullptr))) { // the shell has told the user why
        delete app;
        return 0;
    }
    const int result = app->RunMessageLoop();
    delete app;
    return result;
}

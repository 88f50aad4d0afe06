// The program entry: builds the one application object, starts it and runs
// its message loop.
#include "app/InputScript.h"
#include "app/Main.h"
#include "app/Options.h"
#include "engine/services/WorkingFolder.h"
#include "platform/InputFeed.h"
#include "world/StateDump.h"
#include "world/StatisticsCsv.h"
#include "world/World.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The program moves into its data folder at start-up; file options name
// files in the folder it was started from.
void AnchorToStartFolder(std::string& path)
{
    if (path.empty() || path[0] == '/')
        return;
    char folder[4096];
    path = std::string(GetWorkingDirectory(folder, sizeof folder)) + "/" + path;
}

} // namespace

int main(int argc, char** argv)
{
    ProgramOptions options;
    std::string error;
    if (!ParseProgramOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "swimlab: %s\n%s", error.c_str(), PROGRAM_USAGE);
        return 2;
    }
    if (options.help) {
        std::fputs(PROGRAM_USAGE, stdout);
        std::fputs(PROGRAM_FORMATS, stdout);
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
    app->reportProgress = options.shell.headless;
    app->overlayAtStart = options.overlay;
    if (!options.stats.empty())
        app->stepHook = [&statistics, &options, reported = false](const CWorld& world) mutable {
            if (!statistics.Append(world.statistics) && !reported) {
                reported = true;
                std::fprintf(stderr, "swimlab: cannot write the statistics file %s\n", options.stats.c_str());
            }
        };
    if (!options.inputScript.empty())
        app->SetTurnHook([&script](long turn) { ApplyInputScriptTurn(script, turn, GetInputFeed()); });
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

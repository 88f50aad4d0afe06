// The program entry: builds the one application object, starts it and runs
// its message loop.
#include "app/Main.h"
#include "app/Options.h"
#include "engine/services/WorkingFolder.h"

#include <cstdio>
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
        return 0;
    }

    AnchorToStartFolder(options.shell.screenshot);
    AnchorToStartFolder(options.inputScript);
    AnchorToStartFolder(options.dumpState);

    CMainApp* app = new CMainApp();
    app->SetOptions(options.shell);
    if (FAILED(app->Start(nullptr))) {
        std::fprintf(stderr, "swimlab: %s\n", app->StartError().c_str());
        delete app;
        return 0;
    }
    const int result = app->RunMessageLoop();
    delete app;
    return result;
}

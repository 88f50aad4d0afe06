// The program entry: builds the one application object, starts it and runs
// its message loop.
#include "app/Main.h"
#include "app/Options.h"

#include <cstdio>
#include <string>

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

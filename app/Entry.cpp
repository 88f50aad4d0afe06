// The program entry: builds the one application object, starts it and runs
// its message loop.
#include "app/Archive.h"
#include "app/GenomeFile.h"
#include "app/InputScript.h"
#include "app/KeysHelp.h"
#include "app/MainApp.h"
#include "app/Options.h"
#include "app/ProgressReport.h"
#include "app/SaveFile.h"
#include "engine/services/Log.h"
#include "engine/services/Printable.h"
#include "engine/services/Random.h"
#include "engine/services/Version.h"
#include "engine/services/WorkingFolder.h"
#include "platform/Win32.h"
#include "platform/InputFeed.h"
#include "world/Controls.h"
#include "world/StateDump.h"
#include "world/StatisticsCsv.h"
#include "world/World.h"

#include <cstdint>
#include <cstdio>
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

// False when the save could not be written; the user has been told why.
bool WriteSave(CMainApp& app, const std::string& path, std::uint64_t turn)
{
    std::string error;
    if (!app.World())
        return true;
    if (WriteSaveFile(path.c_str(), *app.World(), app.inputDevices, GetInputFeed(), turn, error)) {
        LogPrintf("\nSaved %s", path.c_str());
        return true;
    }
    app.ShowMessage("cannot write the save " + error);
    return false;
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
    if (options.version && !options.help) {
        std::printf("%s\n", PROGRAM_VERSION);
        return 0;
    }
    if (options.help) {
        std::printf("%s\n", PROGRAM_VERSION);
        std::fputs(PROGRAM_USAGE, stdout);
        std::fputs(KeysHelp().c_str(), stdout);
        std::fputs(PROGRAM_FORMATS, stdout);
        std::printf("\nColumns of the --stats file:\n  %s\n", STATISTICS_CSV_HEADER);
        return 0;
    }

    AnchorToStartFolder(options.shell.screenshot);
    AnchorToStartFolder(options.inputScript);
    AnchorToStartFolder(options.dumpState);
    AnchorToStartFolder(options.stats);
    AnchorToStartFolder(options.save);
    AnchorToStartFolder(options.load);
    AnchorToStartFolder(options.archive);
    AnchorToStartFolder(options.replay);
    AnchorToStartFolder(options.plant);
    AnchorToStartFolder(options.exportGenome);
    char saveFolder[HOST_PATH_BUFFER];
    GetUserFilesFolder(saveFolder, sizeof saveFolder);
    if (!CheckOutputFiles(options, error)) {
        std::fprintf(stderr, "swimlab: %s\n", error.c_str());
        return 2;
    }

    // A save is read and checked whole before anything else is read or started.
    SaveState loaded;
    const bool resume = !options.load.empty();
    if (resume && !ReadSaveFile(options.load.c_str(), loaded, error)) {
        std::fprintf(stderr, "swimlab: cannot load %s: %s\n", options.load.c_str(), error.c_str());
        return 2;
    }
    if ((!options.archive.empty() || !options.replay.empty()) && !ArchiveAvailable()) {
        std::fprintf(stderr, "swimlab: %s needs SQLite, which this build of the program does not have\n",
                     options.archive.empty() ? "--replay" : "--archive");
        return 2;
    }
    if (!options.exportGenome.empty()) {
        // Nothing runs: the genome is looked up and written.
        CreatureId id;
        CCreature genome;
        const std::string& source = options.load.empty() ? options.replay : options.load;
        if (!ParseCreatureId(options.exportGenomeId, id)) {
            std::fprintf(stderr, "swimlab: --export-genome: '%s' is not a creature id (G.I: generation 1 ..., index 0 ... 63)\n",
                         PrintableExcerpt(options.exportGenomeId).c_str());
            return 2;
        }
        if (!FindGenome(source, id, genome, error)) {
            std::fprintf(stderr, "swimlab: cannot read %s: %s\n", source.c_str(), error.c_str());
            return 2;
        }
        if (!WriteGenomeFile(options.exportGenome.c_str(), genome, error)) {
            std::fprintf(stderr, "swimlab: cannot write the genome %s\n", error.c_str());
            return EXIT_OUTPUT_FAILED;
        }
        return 0;
    }
    CCreature planted;
    if (!options.plant.empty() && !ReadGenomeFile(options.plant.c_str(), planted, error)) {
        std::fprintf(stderr, "swimlab: cannot plant %s: %s\n", options.plant.c_str(), error.c_str());
        return 2;
    }
    ReplayStart replayStart;
    const bool replaying = !options.replay.empty();
    if (replaying && !ReadReplayStart(options.replay.c_str(), options.replayGeneration, replayStart, error)) {
        std::fprintf(stderr, "swimlab: cannot replay %s: %s\n", options.replay.c_str(), error.c_str());
        return 2;
    }
    std::uint32_t replayedGeneration = options.replayGeneration;
    CArchive archive;
    bool archiveFailed = false;

    // Turns of this process count from the load; the run's own count goes on.
    const std::uint64_t turnsBefore = resume ? loaded.turn : 0;

    InputScript script;
    if (!options.inputScript.empty() && !LoadInputScript(options.inputScript.c_str(), script, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }

    CStatisticsCsv statistics;
    if (!options.stats.empty() && !statistics.Open(options.stats.c_str())) {
        std::fprintf(stderr, "swimlab: cannot write the statistics file %s\n", statistics.Error().c_str());
        return 2;
    }

    CMainApp* app = new CMainApp();
    app->SetOptions(options.shell);
    app->overlayAtStart = options.overlay;
    if (options.pace > 0) {
        app->pace = options.pace;
        app->paceOn = true;
    }
    CProgressReport progress;
    const bool reportProgress = options.shell.headless;
    const bool writeStatistics = !options.stats.empty();
    bool outputFailed = false; // the run's exit status says so
    bool statisticsFailed = false;
    auto appendStatistics = [&](const CWorld& world) {
        if (writeStatistics && !statisticsFailed && !statistics.Append(world.statistics)) {
            statisticsFailed = outputFailed = true;
            app->ShowMessage("cannot write the statistics file " + statistics.Error());
        }
    };
    const bool writeArchive = !options.archive.empty();
    if (reportProgress || writeStatistics || writeArchive)
        app->SetStepHook([&](const CWorld& world) {
            if (reportProgress)
                progress.AfterStep(world);
            appendStatistics(world);
            std::string why;
            if (writeArchive && !archiveFailed && !archive.AfterStep(world, why)) {
                archiveFailed = outputFailed = true;
                app->ShowMessage("cannot write the archive " + options.archive + ": " + why);
            }
        });
    if (!options.inputScript.empty())
        app->SetTurnHook([&script](long long turn) { ApplyInputScriptTurn(script, turn, GetInputFeed()); });
    auto writeFrameOutputs = [app, &options, turnsBefore, &outputFailed] {
            std::string error;
            if (!options.dumpState.empty() && app->World() &&
                !WriteStateDump(*app->World(), options.dumpState.c_str(), error)) {
                app->ShowMessage("cannot write the state dump " + error);
                outputFailed = true;
            }
            if (!options.save.empty() &&
                !WriteSave(*app, options.save, turnsBefore + static_cast<std::uint64_t>(options.shell.frames)))
                outputFailed = true;
    };
    if (!options.dumpState.empty() || !options.save.empty())
        app->SetFramesReachedHook(writeFrameOutputs);
    app->SetTurnEndHook([&, app, turnsBefore](long long turn) {
        const KeyControls keys = ReadKeyControls();
        if (replaying && app->World()) {
            // Another generation of the archive, from its own start.
            const bool previous = keys[Control::REPLAY_PREVIOUS] && replayedGeneration > 1;
            const bool next = keys[Control::REPLAY_NEXT] && replayedGeneration < replayStart.generations;
            std::string why;
            ReplayStart other;
            if ((previous || next) &&
                ReadReplayStart(options.replay.c_str(), replayedGeneration + (next ? 1 : 0) - (previous ? 1 : 0),
                                other, why)) {
                replayedGeneration = replayedGeneration + (next ? 1 : 0) - (previous ? 1 : 0);
                replayStart = std::move(other);
                StartReplay(replayStart, replayedGeneration, *app->World());
            }
        }
        CWorld* world = app->World();
        const std::string& archivePath = replaying ? options.replay : options.archive;
        if (world && !archivePath.empty() && world->selectedIndex >= 0) {
            const CCreature& selected = world->creatures[static_cast<std::size_t>(world->selectedIndex)];
            // The panel's ancestors, read once a creature is selected.
            if (!(selected.id == world->ancestorsOf)) {
                world->ancestorsOf = selected.id;
                world->ancestors.clear();
                std::string why;
                if (selected.parents[0].Known())
                    ReadAncestors(archivePath.c_str(), selected.parents[0], world->ancestors, why);
            }
            const CreatureId parent = selected.parents[0];
            ReplayStart other;
            std::string why;
            if (replaying && keys[Control::REPLAY_PARENT] && parent.Known() &&
                ReadReplayStart(options.replay.c_str(), parent.generation, other, why)) {
                replayedGeneration = parent.generation;
                replayStart = std::move(other);
                StartReplay(replayStart, replayedGeneration, *world);
                world->selectedIndex = static_cast<std::int32_t>(parent.index);
            }
        }
        if (options.shell.headless && app->World() && app->World()->events.pausedByEvent) {
            // Headless, the pause asked for ends the run with its outputs written.
            app->World()->events.pausedByEvent = false;
            writeFrameOutputs();
            app->HandleMessage(app->Window(), WM_CLOSE, 0, 0);
            return;
        }
        if (!keys[Control::SAVE])
            return;
        const std::uint64_t runTurn = turnsBefore + static_cast<std::uint64_t>(turn);
        const std::string name = "swimlab-" + std::to_string(runTurn) + ".save";
        if (!WriteSave(*app, (std::filesystem::path(saveFolder) / name).string(), runTurn))
            outputFailed = true;
    });
    if (options.seedGiven)
        app->worldSeed = options.seed;
    if (FAILED(app->Start(nullptr))) { // the shell has told the user why
        delete app;
        return 1;
    }
    if (CWorld* world = app->World()) {
        if (options.generationsGiven)
            world->unattendedGenerations = options.generations;
        if (!options.plant.empty())
            PlantGenome(planted, *world);
        world->events.shown = options.events || options.pauseOn != PauseOn::NONE;
        world->events.pauseOn = options.pauseOn;
        if (resume) {
            // Headless, the saved input state goes on; a window's real devices take over.
            const bool headless = options.shell.headless;
            RestoreSaveState(loaded, *world, headless ? app->inputDevices : nullptr,
                             headless ? &GetInputFeed() : nullptr);
            progress.Resume(*world);
            // The saved history is written at once, so even a run that stops
            // before its first step has it.
            appendStatistics(*world);
        }
        if (replaying) {
            StartReplay(replayStart, replayedGeneration, *world);
            world->overlayShown = true;
        }
        if (writeArchive && !archive.Open(options.archive.c_str(), *world, "", error)) {
            std::fprintf(stderr, "swimlab: cannot write the archive %s: %s\n", options.archive.c_str(), error.c_str());
            delete app;
            return 2;
        }
    }
    const int result = app->RunMessageLoop();
    delete app;
    return result == 0 && outputFailed ? EXIT_OUTPUT_FAILED : result;
}

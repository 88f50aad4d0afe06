// The program entry: builds the one application object, starts it and runs
// its message loop.
#include "app/Archive.h"
#include "app/Experiment.h"
#include "app/GenomeFile.h"
#include "app/InputScript.h"
#include "app/KeysHelp.h"
#include "app/MainApp.h"
#include "app/OptionTable.h"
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
#include "platform/StopSignal.h"
#include "platform/VideoRecorder.h"
#include "world/Controls.h"
#include "platform/UserFolders.h"
#include "world/StateDump.h"
#include "world/StatisticsCsv.h"
#include "world/World.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

// One line on stderr, the text whole: only what could move or restyle the
// terminal is escaped (a path may hold anything).
void Refuse(const std::string& line) { std::fprintf(stderr, "swimlab: %s\n", PrintablePath(line).c_str()); }

// The folder the user started the program from: the working directory, or
// the one the script that started it names (./run moves into the checkout
// first). False with a one-line reason when the script names no folder.
bool FindStartFolder(std::string& folder, std::string& error)
{
    const std::string named = ScriptStartFolder();
    std::error_code code;
    if (!named.empty() && (!std::filesystem::path(named).is_absolute() || !std::filesystem::is_directory(named, code))) {
        error = "SWIMLAB_START_FOLDER names no folder by an absolute path: " + PrintablePath(named);
        return false;
    }
    char working[HOST_PATH_BUFFER];
    folder = named.empty() ? GetWorkingDirectory(working, sizeof working) : named;
    return true;
}

// The program moves into its data folder at start-up; file options name
// files in the folder it was started from.
void AnchorToStartFolder(std::string& path, const std::string& startFolder)
{
    if (path.empty() || std::filesystem::path(path).is_absolute())
        return;
    path = (std::filesystem::path(startFolder) / path).string();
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
    app.ShowMessage(PrintablePath("cannot write the save " + error));
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    ConnectToStartingConsole();
    IgnoreFileSizeSignal();
    ProgramOptions options;
    std::string error;
    if (!ParseProgramOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "swimlab: %s\n%s", PrintablePath(error).c_str(), ProgramUsage().c_str());
        return 2;
    }
    if (options.version && !options.help) {
        std::printf("%s\n%s\n", PROGRAM_VERSION, PROGRAM_LICENCE);
        return 0;
    }
    if (options.help) {
        std::printf("%s\n", PROGRAM_VERSION);
        std::fputs(ProgramUsage().c_str(), stdout);
        std::fputs(KeysHelp().c_str(), stdout);
        std::fputs(PROGRAM_FORMATS, stdout);
        std::printf("\nColumns of the --stats file:\n  %s\n", StatisticsCsvHeader().c_str());
        std::printf("\nParameters of --set and --experiment (docs/formats, \"Experiments\"):\n%s", ParameterHelp().c_str());
        return 0;
    }

    std::string startFolder;
    if (!FindStartFolder(startFolder, error)) {
        Refuse(error);
        return 2;
    }
    for (std::string* file : {&options.shell.screenshot, &options.inputScript, &options.dumpState, &options.stats,
                              &options.save, &options.load, &options.experiment, &options.archive, &options.replay,
                              &options.plant, &options.exportGenome, &options.record})
        AnchorToStartFolder(*file, startFolder);
    // F5 saves go where relative file options lead (installed and started
    // elsewhere: into the user's data folder).
    char userFiles[HOST_PATH_BUFFER];
    const std::string saveFolder = RunsInstalled() ? GetUserFilesFolder(userFiles, sizeof userFiles) : startFolder;
    if (!CheckOutputFiles(options, error)) {
        Refuse(error);
        return 2;
    }

    // A save is read and checked whole before anything else is read or started.
    SaveState loaded;
    const bool resume = !options.load.empty();
    if (resume && !ReadSaveFile(options.load.c_str(), loaded, error)) {
        Refuse("cannot load " + options.load + ": " + error);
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
            std::fprintf(stderr,
                         "swimlab: --export-genome: '%s' is not a creature id "
                         "(G.I: generation 1 ..., index 0 ... 4095)\n",
                         PrintableExcerpt(options.exportGenomeId).c_str());
            return 2;
        }
        if (!FindGenome(source, id, genome, error)) {
            Refuse("cannot read " + source + ": " + error);
            return 2;
        }
        if (!WriteGenomeFile(options.exportGenome.c_str(), genome, error)) {
            Refuse("cannot write the genome " + error);
            return EXIT_OUTPUT_FAILED;
        }
        return 0;
    }
    CCreature planted;
    if (!options.plant.empty() && !ReadGenomeFile(options.plant.c_str(), planted, error)) {
        Refuse("cannot plant " + options.plant + ": " + error);
        return 2;
    }
    ReplayStart replayStart;
    const bool replaying = !options.replay.empty();
    if (replaying && !ReadReplayStart(options.replay.c_str(), options.replayGeneration, replayStart, error)) {
        Refuse("cannot replay " + options.replay + ": " + error);
        return 2;
    }
    if (replaying && options.follow >= 0 && static_cast<std::uint32_t>(options.follow) >= replayStart.population) {
        std::fprintf(stderr, "swimlab: --follow %d: generation %u has the creatures 0 ... %u\n", options.follow,
                     options.replayGeneration, replayStart.population - 1);
        return 2;
    }
    std::uint32_t replayedGeneration = options.replayGeneration;
    CArchive archive;
    bool archiveFailed = false;

    // Turns of this process count from the load; the run's own count goes on.
    const std::uint64_t turnsBefore = resume ? loaded.turn : 0;

    if (!options.experiment.empty() && !ReadExperimentFile(options.experiment, options.settings, error)) {
        Refuse(error);
        return 2;
    }

    InputScript script;
    if (!options.inputScript.empty() && !LoadInputScript(options.inputScript.c_str(), script, error)) {
        std::fprintf(stderr, "%s\n", PrintablePath(error).c_str());
        return 2;
    }

    // The run's parameters: the save's, or the defaults, with the settings
    // on top; settings that change a loaded run's fork it.
    EvolutionParameters parameters = resume ? loaded.parameters : EvolutionParameters{};
    ApplyParameterSettings(options.settings, parameters);
    RunFork fork = loaded.fork;
    if (resume && !(parameters == loaded.parameters))
        fork = RunFork{true, loaded.startSeed, loaded.generation};
    const std::uint32_t runSeed = resume ? loaded.startSeed : options.seedGiven ? options.seed : RANDOM_START_SEED;

    // Before any output is made: a run may not write into another run's archive.
    if (!options.archive.empty()) {
        ArchivedRunIdentity identity;
        identity.seed = runSeed;
        identity.parameters = ExperimentText(parameters);
        identity.fork = fork;
        if (resume && !(parameters == loaded.parameters))
            identity.parentParameters = ExperimentText(loaded.parameters);
        if (!options.plant.empty())
            identity.planted = GenomeText(planted);
        identity.resumed = resume;
        identity.generation = loaded.generation;
        if (!archive.Open(options.archive.c_str(), identity, error)) {
            Refuse("cannot write the archive " + options.archive + ": " + error);
            return 2;
        }
    }

    CStatisticsCsv statistics;
    if (!options.stats.empty() && !statistics.Open(options.stats.c_str())) {
        Refuse("cannot write the statistics file " + statistics.Error());
        return 2;
    }
    if (!options.stats.empty() &&
        !WriteExperimentFile(ExperimentFileOf(options.stats), runSeed, parameters, fork, options.plant, error)) {
        Refuse("cannot write the statistics' experiment file " + error);
        return 2;
    }

    // A headless run without --frames has nobody to close it: it ends after
    // the input script's last turn, or without a script on its first turn in
    // play (a replay: once its generation has ended), as --frames would end it
    // there.
    enum class OwnEnd { NONE, SCRIPT, PLAY };
    const OwnEnd ownEnd = !options.shell.headless || options.shell.frames >= 0 ? OwnEnd::NONE
                          : script.events.empty()                              ? OwnEnd::PLAY
                                                                               : OwnEnd::SCRIPT;
    bool endedByEvent = false; // headless, --pause-on's event ended it
    if (ownEnd == OwnEnd::SCRIPT)
        options.shell.frames = script.events.back().turn;
    bool playingAtStart = false; // a loaded run in play
    long long lastTurn = 0;      // of this process
    bool endReached = false;     // --frames or the run's own end closed it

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
    auto archiveFailure = [&](const std::string& why) {
        archiveFailed = outputFailed = true;
        app->ShowMessage(PrintablePath("cannot write the archive " + options.archive + ": " + why));
    };
    auto appendStatistics = [&](const CWorld& world) {
        if (writeStatistics && !statisticsFailed && !statistics.Append(world.statistics)) {
            statisticsFailed = outputFailed = true;
            app->ShowMessage(PrintablePath("cannot write the statistics file " + statistics.Error()));
        }
    };
    const bool writeArchive = !options.archive.empty();
    if (reportProgress || writeStatistics || writeArchive)
        app->SetStepHook([&](const CWorld& world) {
            appendStatistics(world);
            std::string why;
            if (writeArchive && !archiveFailed && !archive.AfterStep(world, why))
                archiveFailure(why);
            // Last, so that a generation's progress line is printed only once
            // its row is in the statistics file and the archive.
            if (reportProgress)
                progress.AfterStep(world);
            const bool replayEnded = world.replay.active && world.generation >= world.replay.generation;
            if (ownEnd == OwnEnd::PLAY && (world.playMode || replayEnded))
                app->EndAfterThisTurn();
            // Headless, the pause asked for ends the run there with its outputs.
            if (options.shell.headless && world.events.pausedByEvent) {
                endedByEvent = true;
                app->EndAfterThisTurn();
            }
        });
    if (!options.inputScript.empty())
        app->SetTurnHook([&script](long long turn) { ApplyInputScriptTurn(script, turn, GetInputFeed()); });
    // A paused world changes only with input: a window waits for the next
    // refresh between turns, unless replayed input is still to come.
    app->SetIdleHook([app, &script] {
        return app->World() && app->World()->paused && script.next >= script.events.size();
    });
    app->SetTurnEndHook([&, app, turnsBefore](long long turn) {
        lastTurn = turn;
        std::string archiveWhy;
        if (writeArchive && !archiveFailed && app->World() && !archive.AfterTurn(*app->World(), archiveWhy))
            archiveFailure(archiveWhy);
        const KeyControls keys = ReadKeyControls();
        if (replaying && app->World()) {
            // Another generation of the archive, from its own start.
            const bool previous = keys[Control::REPLAY_PREVIOUS] && replayedGeneration > replayStart.first;
            const bool next = keys[Control::REPLAY_NEXT] && replayedGeneration < replayStart.generations;
            const std::uint32_t asked = replayedGeneration + (next ? 1 : 0) - (previous ? 1 : 0);
            std::string why;
            ReplayStart other;
            if (previous || next) {
                if (ReadReplayStart(options.replay.c_str(), asked, other, why)) {
                    replayedGeneration = asked;
                    replayStart = std::move(other);
                    StartReplay(replayStart, replayedGeneration, *app->World());
                } else {
                    app->ShowMessage(PrintablePath("cannot replay generation " + std::to_string(asked) + ": " + why));
                }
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
                if (selected.parents[0].Known() &&
                    !ReadAncestors(archivePath.c_str(), selected.parents[0], world->ancestors, why))
                    app->ShowMessage(PrintablePath("cannot read the ancestors in " + archivePath + ": " + why));
            }
            const CreatureId parent = selected.parents[0];
            ReplayStart other;
            std::string why;
            if (replaying && keys[Control::REPLAY_PARENT] && parent.Known()) {
                if (ReadReplayStart(options.replay.c_str(), parent.generation, other, why)) {
                    replayedGeneration = parent.generation;
                    replayStart = std::move(other);
                    StartReplay(replayStart, replayedGeneration, *world);
                    world->selectedIndex = static_cast<std::int32_t>(parent.index);
                } else {
                    app->ShowMessage(
                        PrintablePath("cannot replay generation " + std::to_string(parent.generation) + ": " + why));
                }
            }
        }
        if (!keys[Control::SAVE])
            return;
        const std::uint64_t runTurn = turnsBefore + static_cast<std::uint64_t>(turn);
        const std::string name = "swimlab-" + std::to_string(runTurn) + ".save";
        const std::string path = (std::filesystem::path(saveFolder) / name).string();
        if (!WriteSave(*app, path, runTurn)) {
            outputFailed = true;
            return;
        }
        // In the start folder the name alone says where, as for --load.
        std::printf("Saved %s\n", saveFolder == startFolder ? name.c_str() : path.c_str());
        std::fflush(stdout);
        app->ShowNotice("Saved " + name);
    });
    app->SetFramesReachedHook([app, &options, turnsBefore, &outputFailed, &lastTurn, &endReached] {
        endReached = true;
        std::string error;
        if (!options.dumpState.empty() && app->World() &&
            !WriteStateDump(*app->World(), options.dumpState.c_str(), error)) {
            app->ShowMessage(PrintablePath("cannot write the state dump " + error));
            outputFailed = true;
        }
        if (!options.save.empty() &&
            !WriteSave(*app, options.save, turnsBefore + static_cast<std::uint64_t>(lastTurn)))
            outputFailed = true;
    });
    if (options.seedGiven)
        app->worldSeed = options.seed;
    app->worldParameters = parameters;
    // ffmpeg starts before the run does, so a missing one stops it at once.
    CVideoRecorder recorder;
    if (!options.record.empty()) {
        if (!recorder.Open(options.record, static_cast<int>(app->ClientWidth()), static_cast<int>(app->ClientHeight()),
                           options.recordFps, error)) {
            Refuse("cannot record " + error);
            delete app;
            return 1;
        }
        app->SetFrameSink([&recorder](const std::uint32_t* pixels, int width, int height) {
            recorder.WriteFrame(pixels, width, height);
        });
    }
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
            world->parameters = parameters;
            world->fork = fork;
            // What the command line asks for wins over what the save holds.
            if (options.overlay)
                world->overlayShown = true;
            progress.Resume(*world);
            playingAtStart = world->playMode != 0;
            // The saved history is written at once, so even a run that stops
            // before its first step has it.
            appendStatistics(*world);
        }
        if (replaying) {
            StartReplay(replayStart, replayedGeneration, *world);
            world->overlayShown = true;
            if (options.follow >= 0)
                world->Follow(options.follow);
        }
        if (writeArchive && !archive.Begin(*world, error))
            archiveFailure(error);
    }
    const int result = app->RunMessageLoop();
    delete app;
    if (!options.record.empty() && !recorder.Finish(error)) {
        Refuse("cannot write the recording " + error);
        outputFailed = true;
    }
    if (endReached && endedByEvent)
        std::printf("headless run ended after turn %lld, at the event of --pause-on\n", lastTurn);
    else if (endReached && ownEnd != OwnEnd::NONE)
        std::printf("headless run ended after turn %lld, %s (--frames N runs on)\n", lastTurn,
                    ownEnd == OwnEnd::SCRIPT ? "the input script's last"
                    : replaying              ? "when the replayed generation ended"
                    : playingAtStart         ? "in the play the save had begun"
                                             : "when play began");
    return result == 0 && outputFailed ? EXIT_OUTPUT_FAILED : result;
}

"""tools/reel: the replays of the chosen generations, every drawn frame, captioned and cut into one video, each
following the creature that finished first or died last; bad arguments refused in one line with no video left."""
import importlib.machinery
import importlib.util
import os
import re
import sqlite3
import subprocess

import pytest

from conftest import ROOT, make_archive

REEL = os.path.join(ROOT, "tools", "reel")
GENERATIONS = 3  # of the run the reel is made from


def reel(*arguments, cwd=None):
    return subprocess.run(["/usr/bin/python3", REEL, *arguments], capture_output=True, text=True, cwd=cwd,
                          env=dict(os.environ, SWIMLAB=os.environ.get("SWIMLAB_BINARY", "")))


def frames(video):
    done = subprocess.run(["ffprobe", "-v", "error", "-count_frames", "-show_entries", "stream=nb_read_frames",
                           "-of", "csv=p=0", str(video)], capture_output=True, text=True)
    return int(done.stdout)


def archived_run(folder, *arguments):
    """The folder made to hold the program's settings and data, and the archive of a short run made in it."""
    program = os.environ["SWIMLAB_BINARY"]
    if "--replay" not in subprocess.run([program, "--help"], capture_output=True, text=True, cwd=folder).stdout:
        pytest.skip("this program has no --replay")
    os.symlink(os.path.join(ROOT, "Data"), folder / "Data")
    (folder / "main.INI").write_text("[Screen]\nWidth=400\nHeight=300\n")
    done = subprocess.run([program, "--headless", "--generations", str(GENERATIONS), "--frames",
                           str(GENERATIONS * 12000), "--archive", "run.sqlite", *arguments], cwd=folder,
                          capture_output=True)
    assert done.returncode == 0, done.stderr
    return folder


@pytest.fixture
def program_run(tmp_path):
    return archived_run(tmp_path)


def test_the_reel_holds_every_frame_of_the_chosen_replays_in_order(program_run):
    folder = program_run
    done = reel("run.sqlite", "-o", "reel.mkv", "--generations", "3,2", cwd=folder)
    assert done.returncode == 0, done.stderr
    # Each replay recorded on its own, as the reel runs it, draws the frames the reel holds.
    program = os.environ["SWIMLAB_BINARY"]
    total = 0
    for generation in (3, 2):
        db = sqlite3.connect(str(folder / "run.sqlite"))
        steps = db.execute("SELECT steps FROM generation WHERE generation = ?", (generation,)).fetchone()[0]
        db.close()
        # Two turns after its last step, as the reel runs it, so its last frame is drawn.
        subprocess.run([program, "--headless", "--replay", "run.sqlite", "--generation", str(generation),
                        "--frames", str(steps + 2), "--record", f"alone-{generation}.mkv"], cwd=folder, check=True,
                       capture_output=True)
        total += frames(folder / f"alone-{generation}.mkv")
    assert frames(folder / "reel.mkv") == total
    assert [p.name for p in folder.iterdir() if p.name.endswith(".tmp")] == []


@pytest.mark.parametrize("arguments, expected", [
    (["run.sqlite"], "usage: tools/reel"),
    (["run.sqlite", "-o", "reel.avi"], "reel: -o needs a .mp4, .webm, .gif or .mkv name"),
    (["run.sqlite", "-o", "reel.mp4", "--generations", "2-1"], "reel: --generations 2-1"),
    (["run.sqlite", "-o", "reel.mp4", "--generations", "1,x"], "reel: --generations wants numbers"),
    (["run.sqlite", "-o", "reel.mp4", "--generations", "5"], "reel: run.sqlite: the archive holds generations 1 … 2"),
    (["missing.sqlite", "-o", "reel.mp4"], "reel: missing.sqlite: no such file"),
    (["run.sqlite", "more.sqlite", "-o", "reel.mp4"], "reel: one archive at a time"),
])
def test_bad_arguments_are_refused_in_one_line(tmp_path, arguments, expected):
    make_archive(str(tmp_path / "run.sqlite"), 1, 2)
    done = reel(*arguments, cwd=tmp_path)
    assert done.returncode == 2
    assert done.stderr.startswith(expected) and done.stderr.count("\n") == 1, done.stderr
    assert not any(p.name.startswith("reel") for p in tmp_path.iterdir())


def load_reel():
    loader = importlib.machinery.SourceFileLoader("reel", REEL)
    module = importlib.util.module_from_spec(importlib.util.spec_from_loader("reel", loader))
    loader.exec_module(module)
    return module


# A creature: (index, rank, finished, finish time, energy left at the end).
@pytest.mark.parametrize("creatures, steps, alive, expected, asked", [
    # The first to finish; of two at one time, the better ranked.
    ([(0, 3, 0, None, 5.0), (1, 2, 1, 900.0, 10.0), (2, 1, 1, 800.0, 1.0)], 12000, {}, 2, []),
    ([(0, 2, 1, 800.0, 1.0), (1, 1, 1, 800.0, 1.0), (2, 3, 1, 950.0, 1.0)], 12000, {}, 1, []),
    # None finished, some alive at the end: the archive tells, the most energy left first, then the rank.
    ([(0, 1, 0, None, -1.0), (1, 2, 0, None, 30.0), (2, 3, 0, None, 70.0)], 12000, {}, 2, []),
    ([(0, 2, 0, None, 70.0), (1, 1, 0, None, 70.0), (2, 3, 0, None, -2.0)], 12000, {}, 1, []),
    # All dead: the replay's last turn but one, when one died on the generation's very last step ...
    ([(0, 1, 0, None, -1.0), (1, 2, 0, None, -0.5)], 12000, {11999: {0: -1.0, 1: 0.25}}, 1, [11999]),
    # ... else its last but two, after which the last of them died (the most energy then).
    ([(0, 1, 0, None, -1.0), (1, 2, 0, None, -0.5), (2, 3, 0, None, -0.2)], 276,
     {275: {0: -1.0, 1: -0.5, 2: -0.2}, 274: {0: 0.3, 1: -0.5, 2: 0.6}}, 2, [275, 274]),
    # Nobody ever alive (no energy to start with): the best ranked.
    ([(0, 2, 0, None, 0.0), (1, 1, 0, None, 0.0)], 2, {1: {0: 0.0, 1: 0.0}}, 1, [1]),
])
def test_the_followed_creature_is_the_first_to_finish_or_else_the_last_to_die(creatures, steps, alive, expected,
                                                                              asked):
    reel_tool = load_reel()
    turns = []

    def alive_after(turn):
        turns.append(turn)
        return alive.get(turn, {})

    assert reel_tool.followed_creature(creatures, steps, alive_after) == expected
    assert turns == asked


def test_each_clip_follows_the_first_finisher_or_the_last_to_die_of_the_real_replay(tmp_path):
    # Four creatures of little energy: generations 1 and 3 end early, all dead (in 1 the last to die is not the
    # best ranked); generation 2 has a finisher.
    folder = archived_run(tmp_path, "--seed", "17", "--set", "population=4", "--set", "start_energy=50")
    program = os.environ["SWIMLAB_BINARY"]
    db = sqlite3.connect(str(folder / "run.sqlite"))
    rows = {g: (steps, finished) for g, steps, finished in db.execute("SELECT generation, steps, finished FROM "
                                                                        "generation")}
    first, first_time = db.execute("SELECT idx, finish_time FROM creature WHERE generation = 2 AND finished "
                                   "ORDER BY finish_time, rank LIMIT 1").fetchone()
    db.close()
    assert [rows[g][1] > 0 for g in (1, 2, 3)] == [False, True, False], rows

    def alive_after(generation, turn):
        subprocess.run([program, "--headless", "--replay", "run.sqlite", "--generation", str(generation),
                        "--frames", str(turn), "--dump-state", "state.txt"], cwd=folder, check=True,
                       capture_output=True)
        lines = (folder / "state.txt").read_text().splitlines()
        return {int(m.group(1)) for m in (re.match(r"creature (\d+) .* energy (\S+) ", line) for line in lines)
                if m and float(m.group(2)) > 0}

    def last_to_die(generation):
        # The latest turn after which any creature is alive, searched for; those alive after it died last.
        low, high = 1, rows[generation][0]
        while high - low > 1:
            middle = (low + high) // 2
            low, high = (middle, high) if alive_after(generation, middle) else (low, middle)
        return alive_after(generation, low)

    done = reel("run.sqlite", "-o", "reel.mkv", cwd=folder)
    assert done.returncode == 0, done.stderr
    followed = {int(g): int(i) for g, i in re.findall(r"generation (\d+) follows creature \d+\.(\d+)", done.stdout)}
    assert followed[2] == first
    # The archive's index is the replay's: that creature finished first there.
    subprocess.run([program, "--headless", "--replay", "run.sqlite", "--generation", "2", "--frames",
                    str(rows[2][0] - 1), "--dump-state", "state.txt"], cwd=folder, check=True, capture_output=True)
    finisher = re.search(rf"^creature {followed[2]} .* finished (\d) .* finishTime (\S+) ",
                         (folder / "state.txt").read_text(), re.M)
    assert finisher and finisher.group(1) == "1" and float(finisher.group(2)) == first_time, finisher
    for generation in (1, 3):
        assert followed[generation] in last_to_die(generation), generation

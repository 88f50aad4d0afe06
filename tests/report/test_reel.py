"""tools/reel: the replays of the chosen generations, every drawn frame, captioned and cut into one video; bad
arguments refused in one line with no video left."""
import os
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


@pytest.fixture
def program_run(tmp_path):
    """A folder holding the program's settings and data, and the archive of a short run made in it."""
    program = os.environ["SWIMLAB_BINARY"]
    if "--replay" not in subprocess.run([program, "--help"], capture_output=True, text=True, cwd=tmp_path).stdout:
        pytest.skip("this program has no --replay")
    os.symlink(os.path.join(ROOT, "Data"), tmp_path / "Data")
    (tmp_path / "main.INI").write_text("[Screen]\nWidth=400\nHeight=300\n")
    done = subprocess.run([program, "--headless", "--generations", str(GENERATIONS), "--frames",
                           str(GENERATIONS * 12000), "--archive", "run.sqlite"], cwd=tmp_path, capture_output=True)
    assert done.returncode == 0, done.stderr
    return tmp_path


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

"""tools/report on archives the program wrote: seeds whose generations have no fins or no finishers, a single
generation, a grid merged by tools/sweep, and runs that are bred again by the commands the page gives (a run
with parameters, a planted run, a fork), which must give the same rows."""
import concurrent.futures
import html
import os
import shlex
import sqlite3
import subprocess
import time

import pytest

from test_report import figure_data, report, reproduce_lines

from conftest import ROOT

PROGRAM = os.environ.get("SWIMLAB_BINARY", "")


def folder_for_runs(folder):
    """A folder the program runs in: its settings and a link to its data."""
    folder.mkdir(parents=True, exist_ok=True)
    (folder / "main.INI").write_text("[Screen]\nWidth=400\nHeight=300\n")
    os.symlink(os.path.join(ROOT, "Data"), folder / "Data")
    return folder


def swimlab(folder, *arguments):
    done = subprocess.run([PROGRAM, "--headless", *arguments], cwd=folder, capture_output=True, text=True)
    assert done.returncode == 0, (arguments, done.stderr)


def rows(archive, sql):
    db = sqlite3.connect(archive)
    try:
        return db.execute(sql).fetchall()
    finally:
        db.close()


def give_column(archive, column, value):
    """The run table's column, added as an archive of this program would hold it, when its writer lacks it."""
    db = sqlite3.connect(archive)
    if column not in [c[1] for c in db.execute("PRAGMA table_info(run)")]:
        db.execute(f"ALTER TABLE run ADD {column} TEXT")
        db.execute(f"UPDATE run SET {column} = ?", (value,))
        db.commit()
    db.close()


@pytest.fixture(scope="module")
def seeds(tmp_path_factory):
    """Archives of the default run of seeds 24, 26, 27 and 4294967295 (26 and 27 breed generations in which no
    creature has a fin, and generations without finishers), and of a single generation of seed 3."""
    if not PROGRAM:
        pytest.skip("SWIMLAB_BINARY names no program")
    folder = folder_for_runs(tmp_path_factory.mktemp("seeds"))
    runs = {seed: ["--seed", str(seed), "--archive", f"seed-{seed}.sqlite"] for seed in (24, 26, 27, 4294967295)}
    runs[3] = ["--seed", "3", "--generations", "1", "--archive", "seed-3.sqlite"]
    with concurrent.futures.ThreadPoolExecutor(max_workers=len(runs)) as pool:
        list(pool.map(lambda arguments: swimlab(folder, *arguments), runs.values()))
    return folder, [str(folder / f"seed-{seed}.sqlite") for seed in runs]


def test_seeds_with_finless_generations_and_a_single_generation_make_one_report(seeds, tmp_path):
    folder, archives = seeds
    page = tmp_path / "report.html"
    done = report(*archives, "-o", str(page))
    assert done.returncode == 0, done.stderr
    data = figure_data(page)
    finless = 0
    for index, archive in enumerate(archives):
        with_fins = {g for (g,) in rows(archive, "SELECT DISTINCT generation FROM fin")}
        generations = [g for (g,) in rows(archive, "SELECT generation FROM generation ORDER BY generation")]
        powers = data[("traits", str(index))]["fin_power"]["mean"]
        assert [p is None for p in powers] == [g not in with_fins for g in generations]
        finless += len(generations) - len(with_fins)
        best = [t for (t,) in rows(archive, "SELECT best_time FROM generation ORDER BY generation")]
        assert data[("finish-times", str(index))]["best_time"] == best
    assert finless > 0  # the case this test is for
    assert data[("finishers", "4")]["generation"] == [1]


def bred_again(page, folder):
    """Runs the page's one reproducing command in folder, with this build's program."""
    (lines,) = reproduce_lines(page)
    script = "\n".join(shlex.quote(PROGRAM) + line[len("swimlab"):] if line.startswith("swimlab ") else line
                       for line in lines)
    done = subprocess.run(["bash", "-e", "-c", script], cwd=folder_for_runs(folder), capture_output=True, text=True)
    assert done.returncode == 0, (script, done.stderr)
    archives = [name for name in os.listdir(folder) if name.endswith("-reproduced.sqlite")]
    assert len(archives) == 1
    return lines, str(folder / archives[0])


SAME_ROWS = ("SELECT * FROM generation ORDER BY generation", "SELECT * FROM creature ORDER BY generation, idx",
             "SELECT * FROM fin ORDER BY generation, creature, idx")


@pytest.mark.parametrize("kind", ["parameters", "planted", "fork"])
def test_the_command_the_page_gives_breeds_the_same_rows_into_a_new_archive(kind, tmp_path):
    if not PROGRAM:
        pytest.skip("SWIMLAB_BINARY names no program")
    folder = folder_for_runs(tmp_path / "original")
    if kind == "parameters":
        swimlab(folder, "--seed", "27", "--generations", "4", "--set", "population=32", "--set", "mutation=2",
                "--archive", "run.sqlite")
    elif kind == "planted":
        swimlab(folder, "--seed", "8", "--generations", "2", "--archive", "donor.sqlite")
        done = subprocess.run([PROGRAM, "--replay", "donor.sqlite", "--export-genome", "2.5", "best.genome"],
                              cwd=folder, capture_output=True, text=True)
        assert done.returncode == 0, done.stderr
        swimlab(folder, "--seed", "7", "--generations", "3", "--plant", "best.genome", "--archive", "run.sqlite")
        give_column(str(folder / "run.sqlite"), "planted", (folder / "best.genome").read_text())
    else:
        # A save as the parent's third generation ended, forked with another mutation into a new archive.
        swimlab(folder, "--seed", "5", "--generations", "6", "--archive", "parent.sqlite")
        ((end,),) = rows(str(folder / "parent.sqlite"), "SELECT end_step FROM generation WHERE generation = 3")
        swimlab(folder, "--seed", "5", "--generations", "6", "--frames", str(end), "--save", "g3.save")
        swimlab(folder, "--load", "g3.save", "--set", "mutation=3", "--archive", "run.sqlite")
        ((parent,),) = rows(str(folder / "parent.sqlite"), "SELECT parameters FROM run")
        give_column(str(folder / "run.sqlite"), "parent_parameters", parent)
    original = str(folder / "run.sqlite")
    page = tmp_path / "report.html"
    done = report(original, "-o", str(page))
    assert done.returncode == 0, done.stderr
    lines, again = bred_again(page, tmp_path / "again")
    assert ("--load" in lines[-1]) == (kind == "fork") and ("--plant" in lines[-1]) == (kind == "planted")
    for sql in SAME_ROWS:
        assert rows(again, sql) == rows(original, sql), sql
    assert rows(again, "SELECT parameters FROM run") == rows(original, "SELECT parameters FROM run")


def test_a_grid_merged_by_the_sweep_reads_as_its_runs(tmp_path):
    if not PROGRAM:
        pytest.skip("SWIMLAB_BINARY names no program")
    out = tmp_path / "grid"
    done = subprocess.run([os.path.join(ROOT, "tools", "sweep"), "--seeds", "1-2", "--set", "mutation=1,3",
                           "--set", "steps=5000,6000", "--generations", "3", "--archive", "--jobs", "4", "--out", str(out)],
                          capture_output=True, text=True, env=dict(os.environ, SWIMLAB=PROGRAM))
    assert done.returncode == 0, done.stderr
    # steps is also a column of the generation table: the merge keeps the two apart.
    apart = [str(out / f"seed-{seed}-mutation-{m}-steps-{s}.sqlite") for seed in (1, 2) for m in (1, 3)
             for s in (5000, 6000)]
    pages = {name: tmp_path / f"{name}.html" for name in ("merged", "apart")}
    for name, arguments in (("merged", [str(out / "all.sqlite")]), ("apart", apart)):
        done = report(*arguments, "-o", str(pages[name]))
        assert done.returncode == 0, done.stderr
    assert figure_data(pages["merged"]) == figure_data(pages["apart"])
    text = html.unescape(pages["merged"].read_text())
    assert text.count(">3 of 3<") == 2 * len(apart)
    assert "all.sqlite (seed 2, mutation=3, steps=6000)" in text
    assert "--archive seed-2-mutation-3-steps-6000-reproduced.sqlite" in text


def test_an_archive_being_written_and_one_of_a_killed_writer_are_reported_whole(tmp_path):
    if not PROGRAM:
        pytest.skip("SWIMLAB_BINARY names no program")
    folder = folder_for_runs(tmp_path / "run")
    archive = str(folder / "run.sqlite")
    # Generations end about 40 a second, each in a transaction of its own, while the report reads.
    writer = subprocess.Popen([PROGRAM, "--headless", "--seed", "11", "--generations", "100000", "--archive", archive],
                              cwd=folder, stdout=subprocess.DEVNULL)
    try:
        deadline = time.monotonic() + 30
        # The file is made before the run begins; its tables come as the run begins.
        while not (os.path.exists(archive) and rows(archive, "SELECT COUNT(*) FROM sqlite_master WHERE name = "
                                                    "'generation'")[0][0] == 1
                   and rows(archive, "SELECT COUNT(*) FROM generation")[0][0] >= 3):
            assert writer.poll() is None and time.monotonic() < deadline
            time.sleep(0.05)
        for attempt in range(3):
            page = tmp_path / f"during-{attempt}.html"
            done = report(archive, "-o", str(page))
            assert done.returncode == 0, done.stderr
            data = figure_data(page)
            assert len(data[("finishers", "0")]["generation"]) == len(data[("traits", "0")]["generation"])
    finally:
        writer.kill()
        writer.wait()
    page = tmp_path / "killed.html"
    done = report(archive, "-o", str(page))
    assert done.returncode == 0, done.stderr
    ((held,),) = rows(archive, "SELECT COUNT(*) FROM generation")
    assert figure_data(page)[("finishers", "0")]["generation"] == list(range(1, held + 1))

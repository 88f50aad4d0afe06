"""Fixtures of the report's tests: tiny run archives in the schema of those written before archives had a version
(without run.parent_parameters and run.planted)."""
import os
import sqlite3

import pytest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

SCHEMA = """
CREATE TABLE run (seed INTEGER NOT NULL, generations INTEGER NOT NULL, program TEXT NOT NULL,
    parameters TEXT NOT NULL, started TEXT NOT NULL, fork_seed INTEGER, fork_generation INTEGER);
CREATE TABLE generation (generation INTEGER PRIMARY KEY, steps INTEGER, end_step INTEGER, finished INTEGER,
    dead INTEGER, best_time REAL, median_time REAL, worst_time REAL, parents INTEGER, mean_fins REAL,
    mean_size REAL, mean_weight REAL, mean_fin_power REAL, mean_energy REAL, mean_firings_per_step REAL);
CREATE TABLE creature (id TEXT NOT NULL, generation INTEGER NOT NULL, idx INTEGER NOT NULL, parent_a TEXT,
    parent_b TEXT, rank INTEGER NOT NULL, finished INTEGER NOT NULL, finish_time REAL, energy REAL NOT NULL,
    size REAL NOT NULL, weight REAL NOT NULL, red REAL NOT NULL, green REAL NOT NULL, blue REAL NOT NULL,
    fins INTEGER NOT NULL, fin_firings INTEGER NOT NULL, PRIMARY KEY (generation, idx)) WITHOUT ROWID;
CREATE TABLE fin (creature TEXT NOT NULL, generation INTEGER NOT NULL, idx INTEGER NOT NULL, angle REAL NOT NULL,
    power REAL NOT NULL, fire_count INTEGER NOT NULL, PRIMARY KEY (generation, creature, idx)) WITHOUT ROWID;
CREATE TABLE keyframe (generation INTEGER PRIMARY KEY, save BLOB NOT NULL);
CREATE TABLE outside_change (generation INTEGER NOT NULL, seq INTEGER NOT NULL, frame INTEGER NOT NULL,
    kind INTEGER NOT NULL, creature INTEGER, held INTEGER, x REAL, y REAL, z REAL, render_frequency INTEGER,
    draw_flag INTEGER, PRIMARY KEY (generation, seq)) WITHOUT ROWID;
"""

POPULATION = 6  # creatures of a fixture generation
DEFAULTS = {"population": "64", "steps": "12000", "goals": "3", "goal_distance": "0.45", "goal_energy": "10000",
            "parent_share": "0.5", "fin_mutation": "0.033333335", "creature_mutation": "0.02", "size_mutation": "4",
            "mutation": "1", "start_energy": "10000"}


def experiment_text(**changes):
    """The run table's parameters: an experiment file's [Evolution] section, every parameter a line."""
    return "[Evolution]\n" + "".join(f"{name}={value}\n" for name, value in dict(DEFAULTS, **changes).items())


def make_archive(path, seed, generations, parameters=None):
    """A run of seed: every generation's row and creatures, numbers that differ by seed and generation;
    creature i of generation g has the parents (i, i + 1) of generation g - 1."""
    db = sqlite3.connect(path)
    db.executescript(SCHEMA)
    db.execute("INSERT INTO run VALUES (?, ?, 'swimlab 0.1.0 (test)', ?, '2026-01-01T00:00:00Z', NULL, NULL)",
               (seed, generations, parameters or experiment_text()))
    for g in range(1, generations + 1):
        finished = (seed + 2 * g) % (POPULATION + 1)
        best = 9000.0 - 300 * g - 17 * seed if finished else None
        db.execute("INSERT INTO generation VALUES (?, 12000, ?, ?, ?, ?, ?, ?, 32, 2.5, 1.1, 1.1, 0.9, 5000, 0.2)",
                   (g, 12000 * g, finished, POPULATION - finished, best, best and best + 500, best and best + 1500))
        for rank in range(1, POPULATION + 1):
            index = (rank * 5 + g + seed) % POPULATION
            done = rank <= finished
            parents = (f"{g - 1}.{index}", f"{g - 1}.{(index + 1) % POPULATION}") if g > 1 else (None, None)
            fins = 1 + (rank + g + seed) % 5
            db.execute("INSERT INTO creature VALUES (?, ?, ?, ?, ?, ?, ?, ?, 1000, ?, ?, 0.9, 0.5, 0.3, ?, 10)",
                       (f"{g}.{index}", g, index, parents[0], parents[1], rank, int(done),
                        best + 40 * rank if done else None, 0.8 + 0.1 * rank + 0.01 * g, 0.8 + 0.1 * rank, fins))
            for f in range(fins):
                db.execute("INSERT INTO fin VALUES (?, ?, ?, ?, ?, 0)",
                           (f"{g}.{index}", g, f, 6.2831855 * f / fins, 0.3 + 0.2 * f + 0.01 * seed))
    db.commit()
    db.close()
    return path


@pytest.fixture
def archives(tmp_path):
    """Three runs of three generations, seeds 1, 2 and 3."""
    return [make_archive(str(tmp_path / f"seed-{seed}.sqlite"), seed, 3) for seed in (1, 2, 3)]


def merge_archives(paths, target, varied=()):
    """A sweep's merged archive (tools/sweep --archive): every table of every run with the run's seed and the
    values of the varied parameters (name, values: one per path) in first columns, named set_NAME; the run table, which has its
    seed, starts with the varied values."""
    db = sqlite3.connect(target)
    names = ["set_" + name for name, _ in varied]
    for number, path in enumerate(paths):
        db.execute("ATTACH DATABASE ? AS one", (path,))
        seed = db.execute("SELECT seed FROM one.run").fetchone()[0]
        values = [values[number] for _, values in varied]
        for table in ("run", "generation", "creature", "fin", "keyframe", "outside_change"):
            columns = db.execute(f"PRAGMA one.table_info({table})").fetchall()
            keys = names if table == "run" else ["seed"] + names
            if number == 0:
                db.execute(f"CREATE TABLE {table} ({', '.join(keys + [f'{c[1]} {c[2]}' for c in columns])})")
            key_values = values if table == "run" else [seed] + values
            db.execute(f"INSERT INTO main.{table} SELECT {'?, ' * len(keys)}* FROM one.{table}", key_values)
        db.commit()
        db.execute("DETACH DATABASE one")
    db.close()
    return target

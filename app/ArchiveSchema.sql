-- The run archive's schema (--archive FILE.sqlite), run once on a new archive.
-- The program compiles it in (app/ArchiveSchema.h); tools/report, tools/sweep
-- and tools/reel read it from here. Every reader runs it into an in-memory
-- database to learn the tables and the two numbers below, and refuses an
-- archive whose numbers differ. Archives written before these numbers were
-- set hold 0 in both and are read as they always were.

-- "SWLB": the file is a Swimlab run archive.
PRAGMA application_id = 1398230082;
-- The schema's version, raised with every change of a table or column. 1 was
-- the schema before run.parent_parameters and run.planted (never written
-- into a file: its archives hold 0).
PRAGMA user_version = 2;

-- The one run the archive holds.
CREATE TABLE run (
    seed INTEGER NOT NULL,        -- the run's --seed
    generations INTEGER NOT NULL, -- its unattended generations (--generations)
    program TEXT NOT NULL,        -- the --version text of the program that began the archive
    parameters TEXT NOT NULL,     -- the evolution's parameters as an experiment file's [Evolution] section;
                                  -- a fork's are those it goes on with
    started TEXT NOT NULL,        -- when the archive was begun: UTC, ISO 8601
    fork_seed INTEGER,            -- a fork's parent run's seed; NULL unless the run is a fork
    fork_generation INTEGER,      -- the generation that parent forked after; NULL unless a fork
    parent_parameters TEXT,       -- the parent's parameters, as parameters holds them; NULL unless the run
                                  -- forked as it started
    planted TEXT                  -- the --plant genome file's text; NULL without
);

-- Every ended generation: the statistics file's columns (--stats), in its order.
CREATE TABLE generation (
    generation INTEGER PRIMARY KEY, -- 1 for the first
    steps INTEGER,                  -- steps the generation ran (fewer when everyone finished or starved)
    end_step INTEGER,               -- steps of the unattended phase up to its end
    finished INTEGER,               -- creatures that reached the last goal
    dead INTEGER,                   -- creatures that did not finish and have no energy left
    best_time REAL,                 -- steps of the fastest finisher; NULL when nobody finished
    median_time REAL,               -- of the finishers; NULL when nobody finished
    worst_time REAL,                -- of the finishers; NULL when nobody finished
    parents INTEGER,                -- the size of the pool the next generation's parents are drawn from
    mean_fins REAL,                 -- the population's means: fins per creature,
    mean_size REAL,                 -- size,
    mean_weight REAL,               -- weight,
    mean_fin_power REAL,            -- power over every fin,
    mean_energy REAL,               -- energy left (a spent store counts as 0),
    mean_firings_per_step REAL      -- a creature's fin firings per step of its life
);

-- Every creature of every ended generation.
CREATE TABLE creature (
    id TEXT NOT NULL,             -- "G.I": the generation it was bred for and its index
    generation INTEGER NOT NULL,  -- the generation it swam in
    idx INTEGER NOT NULL,         -- its index in the population
    parent_a TEXT,                -- the first parent's id; NULL in the first population or when unknown
    parent_b TEXT,                -- the second parent's id; NULL as parent_a
    rank INTEGER NOT NULL,        -- 1 the best of its generation
    finished INTEGER NOT NULL,    -- 1 when it reached the last goal, else 0
    finish_time REAL,             -- steps it took; NULL unless finished
    energy REAL NOT NULL,         -- energy left at the end
    size REAL NOT NULL,
    weight REAL NOT NULL,
    red REAL NOT NULL,            -- its colour, each channel 0 ... 1
    green REAL NOT NULL,
    blue REAL NOT NULL,
    fins INTEGER NOT NULL,        -- how many fins it has
    fin_firings INTEGER NOT NULL, -- firings over all its fins
    PRIMARY KEY (generation, idx)
) WITHOUT ROWID;

-- Every fin of those creatures.
CREATE TABLE fin (
    creature TEXT NOT NULL,       -- its creature's id
    generation INTEGER NOT NULL,  -- its creature's generation
    idx INTEGER NOT NULL,         -- 0 for the creature's first fin
    angle REAL NOT NULL,          -- radians
    power REAL NOT NULL,
    fire_count INTEGER NOT NULL,  -- firings in the generation
    PRIMARY KEY (generation, creature, idx)
) WITHOUT ROWID;

-- The world at a generation's start, from which a replay rebuilds a later one.
CREATE TABLE keyframe (
    generation INTEGER PRIMARY KEY, -- the generation that starts
    save BLOB NOT NULL              -- a save file's text, zlib-compressed, without the generationStatistics
                                    -- lines the generation table holds
);

-- What the user changed in the simulation while it bred, in order.
CREATE TABLE outside_change (
    generation INTEGER NOT NULL,  -- the generation it happened in
    seq INTEGER NOT NULL,         -- its place among that generation's changes, from 0
    frame INTEGER NOT NULL,       -- the step counter when it happened
    kind INTEGER NOT NULL,        -- 0 a creature dragged or let go, 1 the render frequency changed
    creature INTEGER,             -- the dragged creature's index
    held INTEGER,                 -- 1 while it is held
    x REAL,                       -- where it was put
    y REAL,
    z REAL,
    render_frequency INTEGER,     -- the new render frequency
    draw_flag INTEGER,            -- whether frames were drawn
    PRIMARY KEY (generation, seq)
) WITHOUT ROWID;

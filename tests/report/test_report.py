"""tools/report: the page opens offline in headless Chromium and its figures hold the archives' numbers; bad
arguments and inputs are refused in one line and leave no page."""
import concurrent.futures
import html
import html.parser
import json
import os
import random
import sqlite3
import subprocess
import tempfile

import pytest

from conftest import ROOT, experiment_text, make_archive, merge_archives

REPORT = os.path.join(ROOT, "tools", "report")


def report(*arguments, cwd=None):
    return subprocess.run(["/usr/bin/python3", REPORT, *arguments], capture_output=True, text=True, cwd=cwd)


def start_browser(width=1200):
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    profile = tempfile.mkdtemp(prefix="swimlab-chromium-")
    for argument in ["--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                     "--disable-component-update", "--disable-sync", "--user-data-dir=" + profile,
                     f"--window-size={width},1400"]:
        options.add_argument(argument)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")  # Chromium's sandbox refuses to run as root
    options.set_capability("goog:loggingPrefs", {"performance": "ALL"})
    browser = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
    return browser, profile


def horizontal_overflow(browser, width):
    """How far the page reaches past a viewport width pixels wide (0: no horizontal scroll)."""
    browser.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                            {"width": width, "height": 900, "deviceScaleFactor": 1, "mobile": False})
    return browser.execute_script("return document.documentElement.scrollWidth - innerWidth")


def column(path, sql):
    db = sqlite3.connect(path)
    try:
        return [row[0] for row in db.execute(sql)]
    finally:
        db.close()


MARKUP_NAME = 'seed-<i id="i2">3.sqlite'
MARKUP_PROGRAM = '<b id="i1">swimlab</b> 0.1.0'


def test_chromium_opens_a_report_of_three_seeds_offline_its_figures_hold_the_archives_numbers(archives, tmp_path):
    # Stored text and file names are shown as text, never as markup.
    os.replace(archives[2], tmp_path / MARKUP_NAME)
    archives[2] = str(tmp_path / MARKUP_NAME)
    db = sqlite3.connect(archives[1])
    db.execute("UPDATE run SET program = ?", (MARKUP_PROGRAM,))
    db.commit()
    db.close()
    page = tmp_path / "report.html"
    done = report(*archives, "-o", str(page))
    assert done.returncode == 0, done.stderr
    browser, profile = start_browser()
    try:
        overflow = {width: horizontal_overflow(browser, width) for width in (390, 768, 1200)}
        browser.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})
        browser.get_log("performance")  # what the browser did before the page
        browser.get(page.as_uri())
        requests = [json.loads(entry["message"])["message"] for entry in browser.get_log("performance")]
        fetched = {m["params"]["request"]["url"] for m in requests if m["method"] == "Network.requestWillBeSent"}
        # The page itself is the one file read; everything else is inside it (chrome: is the browser's own).
        assert {url for url in fetched if not url.startswith(("data:", "chrome:"))} == {page.as_uri()}
        assert browser.execute_script("return performance.getEntriesByType('resource').length") == 0
        figures = browser.execute_script(
            "return [...document.querySelectorAll('figure.plot')].map(f => ({kind: f.dataset.kind, "
            "run: f.dataset.run, data: JSON.parse(f.querySelector('script.figure-data').textContent), "
            "drawn: f.querySelector('svg').getBoundingClientRect().width}))")
        pictures = browser.execute_script(
            "return [...document.images].filter(i => i.complete && i.naturalWidth > 0).length")
        trees = browser.execute_script("return document.querySelectorAll('figure.ancestry svg image').length")
        rows = browser.execute_script(
            "return [...document.querySelectorAll('#runs tr[data-run]')].map(r => [...r.cells].map(c => c.textContent))")
        injected = browser.execute_script("return [...document.querySelectorAll('#i1, #i2')].length")
        body = browser.execute_script("return document.body.textContent")
        browser.save_screenshot(str(tmp_path / "report.png"))
    finally:
        browser.quit()
        subprocess.run(["rm", "-rf", profile])
    assert overflow == {390: 0, 768: 0, 1200: 0}
    assert injected == 0 and MARKUP_PROGRAM in body and MARKUP_NAME in body
    assert all(f["drawn"] > 100 for f in figures)
    by_kind = {(f["kind"], f["run"]): f["data"] for f in figures}
    for index, archive in enumerate(archives):
        run = str(index)
        assert by_kind[("finishers", run)]["finished"] == column(archive, "SELECT finished FROM generation ORDER BY generation")
        assert by_kind[("finish-times", run)]["best_time"] == column(archive, "SELECT best_time FROM generation ORDER BY generation")
        assert by_kind[("finish-times", run)]["worst_time"] == column(archive, "SELECT worst_time FROM generation ORDER BY generation")
        traits = by_kind[("traits", run)]
        assert traits["fins"]["mean"] == pytest.approx(column(archive, "SELECT AVG(fins) FROM creature GROUP BY generation ORDER BY generation"))
        assert traits["size"]["mean"] == pytest.approx(column(archive, "SELECT AVG(size) FROM creature GROUP BY generation ORDER BY generation"))
        assert traits["fin_power"]["mean"] == pytest.approx(column(archive, "SELECT AVG(power) FROM fin GROUP BY generation ORDER BY generation"))
        assert all(lo <= mean <= hi for lo, mean, hi in zip(traits["size"]["p10"], traits["size"]["mean"], traits["size"]["p90"]))
        seed = column(archive, "SELECT seed FROM run")[0]
        last = column(archive, "SELECT finished FROM generation ORDER BY generation DESC LIMIT 1")[0]
        last_best = column(archive, "SELECT best_time FROM generation ORDER BY generation DESC LIMIT 1")[0]
        best = min(t for t in column(archive, "SELECT best_time FROM generation") if t is not None)
        shown = lambda time: "—" if time is None else f"{round(time):,}".replace(",", "\u2009")
        assert rows[index][1:] == [str(seed), "the same in every run", "3 of 3", str(last), shown(last_best),
                                   shown(best)]
    # The three seeds share their parameters: one group, the median of the three runs per generation.
    across = by_kind[("across", None)]["every run"]
    for g in range(3):
        finished = sorted(column(a, "SELECT finished FROM generation ORDER BY generation")[g] for a in archives)
        assert across["finished"]["median"][g] == finished[1]
    assert pictures == 3 * 3  # the best of each generation of each run
    assert trees > 0


def figure_data(page):
    """Every figure's numbers, by kind and run, as the page holds them."""
    text = page.read_text()
    data, start = {}, 0
    while (start := text.find('<figure class="plot"', start)) >= 0:
        head = text[start:text.index(">", start)]
        kind = head.split('data-kind="')[1].split('"')[0]
        run = head.split('data-run="')[1].split('"')[0] if "data-run" in head else None
        begin = text.index('class="figure-data">', start) + len('class="figure-data">')
        data[(kind, run)] = json.loads(text[begin:text.index("</script>", begin)])
        start = begin
    return data


def reproduce_lines(page):
    """Each run's reproducing shell lines, as the page shows them."""
    text = page.read_text()
    blocks = text.split('<pre class="reproduce">')[1:]
    return [html.unescape(block[:block.index("</pre>")]).splitlines() for block in blocks]


def test_a_grids_merged_archive_is_read_as_one_run_per_seed_and_parameter_set(tmp_path):
    # Two seeds, two values of mutation; a seed's two runs differ in their numbers.
    cells = [(seed, mutation) for seed in (1, 2) for mutation in ("1", "2")]
    archives = [make_archive(str(tmp_path / f"seed-{seed}-mutation-{mutation}.sqlite"), seed + 10 * int(mutation),
                             3, experiment_text(mutation=mutation)) for seed, mutation in cells]
    for path, (seed, _) in zip(archives, cells):
        db = sqlite3.connect(path)
        db.execute("UPDATE run SET seed = ?", (seed,))
        db.commit()
        db.close()
    merged = merge_archives(archives, str(tmp_path / "all.sqlite"), [("mutation", [m for _, m in cells])])
    apart, together = tmp_path / "apart.html", tmp_path / "together.html"
    assert report(*archives, "-o", str(apart)).returncode == 0
    done = report(merged, "-o", str(together))
    assert done.returncode == 0, done.stderr
    assert figure_data(together) == figure_data(apart)
    text = together.read_text()
    for seed, mutation in cells:
        assert f"all.sqlite (seed {seed}, mutation={mutation})" in text
    assert text.count(">3 of 3<") == 2 * len(cells) and "12 of 3" not in text
    assert sorted(figure_data(together)[("across", None)]) == ["mutation=1", "mutation=2"]
    commands = [lines[-1] for lines in reproduce_lines(together)]
    assert commands[1].endswith("--set mutation=2 --set start_energy=10000 --archive "
                                "seed-1-mutation-2-reproduced.sqlite")
    assert commands[1].startswith("swimlab --headless --seed 1 --generations 3 --set population=64 ")


def test_the_ancestry_tree_holds_the_best_and_its_parents(tmp_path):
    archive = make_archive(str(tmp_path / "run.sqlite"), 4, 3)
    page = tmp_path / "report.html"
    assert report(archive, "-o", str(page)).returncode == 0
    text = page.read_text()
    tree = text[text.index('<figure class="ancestry"'):]
    best, parent_a, parent_b = sqlite3.connect(archive).execute(
        "SELECT id, parent_a, parent_b FROM creature WHERE generation = 3 AND rank = 1").fetchone()
    for node in (f"3:{best}", f"2:{parent_a}", f"2:{parent_b}"):
        assert f"<title>{node}</title>" in tree
    assert "xlink:href=\"data:image/png;base64," in tree and "xlink:href=\"/" not in tree


def svg_size(page, kind):
    text = page.read_text()
    head = text[text.index(f'data-kind="{kind}"'):]
    head = head[head.index("<svg"):head.index(">", head.index("<svg"))]
    return head.split('width="')[1].split('"')[0], head.split('height="')[1].split('"')[0]


def test_parameter_sets_are_told_by_what_differs_and_the_figure_keeps_its_size_for_any_number(tmp_path):
    sizes = {}
    for count in (2, 3, 12):
        folder = tmp_path / str(count)
        folder.mkdir()
        runs = [make_archive(str(folder / f"{i}-{seed}.sqlite"), seed, 2,
                             experiment_text(mutation=f"0.{i + 1}", population=32 if i % 2 else 64))
                for i in range(count) for seed in ((1, 2) if i == 1 else (1,))]
        page = folder / "report.html"
        done = report(*runs, "-o", str(page))
        assert done.returncode == 0, done.stderr
        data = figure_data(page)[("across", None)]
        assert len(data) == count and data["mutation=0.2, population=32"]["runs"] == [1, 2]
        text = page.read_text()
        # The legend and the table show what differs, the whole set on hover (two rows and two sections of
        # the set's runs, its legend entry).
        assert text.count('title="creature_mutation=0.02, fin_mutation=0.033333335, goal_distance=0.45, '
                          'goal_energy=10000, goals=3, mutation=0.2, parent_share=0.5, population=32, '
                          'size_mutation=4, start_energy=10000, steps=12000">mutation=0.2, population=32</span>') == 2 + 2 + 1
        assert "[Evolution]" not in text
        sizes[count] = svg_size(page, "across")
    assert sizes[2] == sizes[3] == sizes[12]


def test_generations_without_fins_or_finishers_and_a_single_generation_are_drawn(tmp_path):
    archive = make_archive(str(tmp_path / "run.sqlite"), 5, 3)
    db = sqlite3.connect(archive)
    db.execute("DELETE FROM fin WHERE generation = 2")
    db.execute("UPDATE creature SET fins = 0 WHERE generation = 2")
    db.execute("UPDATE creature SET finished = 0, finish_time = NULL")
    db.execute("UPDATE generation SET finished = 0, best_time = NULL, median_time = NULL, worst_time = NULL")
    db.commit()
    db.close()
    single = make_archive(str(tmp_path / "single.sqlite"), 6, 1)
    page = tmp_path / "report.html"
    done = report(archive, single, "-o", str(page))
    assert done.returncode == 0, done.stderr
    data = figure_data(page)
    assert data[("traits", "0")]["fin_power"]["mean"][1] is None and data[("traits", "0")]["fins"]["mean"][1] == 0
    assert data[("finish-times", "0")]["best_time"] == [None, None, None]
    assert data[("finishers", "1")]["generation"] == [1]


@pytest.mark.parametrize("arguments, expected", [
    ([], "usage: tools/report"),
    (["run.sqlite"], "usage: tools/report"),
    (["run.sqlite", "-o", "a.html", "-o", "b.html"], "report: -o is given twice"),
    (["missing.sqlite", "-o", "report.html"], "report: missing.sqlite: no such file"),
    (["text.sqlite", "-o", "report.html"], "report: text.sqlite: not a run archive"),
    (["empty.sqlite", "-o", "report.html"], "report: empty.sqlite: not a run archive (no table run"),
    (["run.sqlite", "-o", "run.sqlite"], "report: -o names the archive run.sqlite"),
    (["run.sqlite", "--frames", "-o", "report.html"], "report: unknown option: --frames"),
    (["fifo.sqlite", "-o", "report.html"], "report: fifo.sqlite: not a run archive (not a regular file)"),
    (["folder.sqlite", "-o", "report.html"], "report: folder.sqlite: not a run archive (not a regular file)"),
    (["line\nend.sqlite", "-o", "report.html"], "report: line\\x0aend.sqlite: no such file"),
])
def test_bad_arguments_and_inputs_are_refused_in_one_line(tmp_path, arguments, expected):
    make_archive(str(tmp_path / "run.sqlite"), 1, 2)
    (tmp_path / "text.sqlite").write_text("not a database, only text that is long enough to be read as one\n" * 20)
    sqlite3.connect(str(tmp_path / "empty.sqlite")).execute("CREATE TABLE other (x)").connection.close()
    os.mkfifo(tmp_path / "fifo.sqlite")  # read, it would wait for a writer for ever
    (tmp_path / "folder.sqlite").mkdir()
    before = (tmp_path / "run.sqlite").read_bytes()
    done = report(*arguments, cwd=tmp_path)
    assert done.returncode == 2
    assert done.stderr.startswith(expected) and done.stderr.count("\n") == 1, done.stderr
    assert not (tmp_path / "report.html").exists() and not (tmp_path / "a.html").exists()
    assert (tmp_path / "run.sqlite").read_bytes() == before


RUN_ARCHIVE_ID = 1398230082  # Swimlab's application id; a sweep's merge has 1398230093


@pytest.mark.parametrize("pragmas, expected", [
    ("application_id = 7", "run.sqlite is not a Swimlab archive (application id 7)"),
    (f"application_id = {RUN_ARCHIVE_ID}; PRAGMA user_version = 3",
     "run.sqlite was written by a newer Swimlab (archive version 3; this one reads 2)"),
    (f"application_id = {RUN_ARCHIVE_ID}; PRAGMA user_version = 1",
     "run.sqlite was written by an older Swimlab (archive version 1; this one reads 2)"),
    ("user_version = 2", "run.sqlite is not a Swimlab archive (application id 0)"),
])
def test_an_archive_of_another_application_or_version_is_refused_by_name_by_the_report_and_the_reel(
        tmp_path, pragmas, expected):
    archive = make_archive(str(tmp_path / "run.sqlite"), 1, 2)
    db = sqlite3.connect(archive)
    db.executescript(f"PRAGMA {pragmas}")
    db.close()
    before = (tmp_path / "run.sqlite").read_bytes()
    reel = subprocess.run(["/usr/bin/python3", os.path.join(ROOT, "tools", "reel"), "run.sqlite", "-o", "reel.mp4"],
                          capture_output=True, text=True, cwd=tmp_path)
    for tool, done in (("report", report("run.sqlite", "-o", "report.html", cwd=tmp_path)), ("reel", reel)):
        assert done.returncode == 2 and done.stderr == f"{tool}: {expected}\n", done.stderr
    assert sorted(p.name for p in tmp_path.iterdir()) == ["run.sqlite"]
    assert (tmp_path / "run.sqlite").read_bytes() == before


def test_a_page_that_cannot_be_written_leaves_nothing_and_keeps_the_older_one(tmp_path):
    archive = make_archive(str(tmp_path / "run.sqlite"), 1, 2)
    done = report(archive, "-o", str(tmp_path / "missing" / "report.html"))
    assert done.returncode == 1 and done.stderr.startswith("report: cannot write ") and done.stderr.count("\n") == 1
    (tmp_path / "report.html").mkdir()
    done = report(archive, "-o", str(tmp_path / "report.html"))
    assert done.returncode == 1 and done.stderr.count("\n") == 1, done.stderr
    assert [p.name for p in tmp_path.iterdir() if p.name.endswith(".tmp")] == []


def loosen(db):
    """Drops the tables' constraints (NOT NULL, keys), so that any value can be stored, as in a hostile file."""
    for table in ("run", "generation", "creature", "fin"):
        db.executescript(f"CREATE TABLE loose AS SELECT * FROM {table}; DROP TABLE {table}; "
                         f"ALTER TABLE loose RENAME TO {table};")


@pytest.mark.parametrize("damage, expected", [
    ("UPDATE run SET program = NULL", "run: program is NULL"),
    ("UPDATE run SET seed = '<b id=\"i3\">7</b>'",
     "run: seed is '<b id=\"i3\">7</b>', not a whole number in 0 ... 4294967295"),
    ("UPDATE run SET generations = 'twenty'", "run: generations is 'twenty', not a whole number"),
    ("UPDATE run SET fork_seed = 4", "run: fork_seed and fork_generation are not both given"),
    ("UPDATE run SET parameters = '[Evolution]' || char(10) || 'population=32 --headless'",
     "run: parameters holds the line 'population=32 --headless', not one name=number"),
    ("ALTER TABLE run ADD planted TEXT; UPDATE run SET planted = 'swimlab-genome 1'", "not a genome file"),
    ("INSERT INTO run SELECT * FROM run", "the archive names 2 runs but no seed tells their rows apart"),
    ("UPDATE generation SET best_time = 1e999 WHERE generation = 2", "generation 2: best_time is inf"),
    ("UPDATE generation SET finished = 'many' WHERE generation = 1", "generation 1: finished is 'many'"),
    ("DELETE FROM generation WHERE generation = 2", "the generations 1 ... 3 have gaps or repeats"),
    ("UPDATE generation SET generation = generation * 10", "generation: generation is 10, not a whole number in 1 ... 3"),
    ("DELETE FROM generation", "the archive holds no ended generation"),
    ("UPDATE creature SET id = '1.' || char(1635) WHERE generation = 1 AND rank = 1", "id is '1.\\u0663'"),
    ("UPDATE creature SET parent_a = '<img>' WHERE generation = 2", "parent_a is '<img>', not a creature's id"),
    ("UPDATE creature SET red = 5 WHERE generation = 1", "red is 5.0, not a finite number in 0 ... 1"),
    ("UPDATE creature SET rank = x'00ff' WHERE generation = 3", "rank is b'\\x00\\xff'"),
    ("UPDATE creature SET fins = fins + 1 WHERE generation = 3", "but the archive holds"),
    ("UPDATE creature SET generation = 7 WHERE generation = 3", "creature: generation is 7"),
    ("UPDATE fin SET angle = -1e999 WHERE generation = 1", "angle is -inf"),
    ("UPDATE fin SET creature = '9.9' WHERE generation = 2", "a fin of '9.9' in generation 2, a creature the archive"),
])
def test_a_damaged_archive_is_refused_in_one_line_naming_what_is_wrong(tmp_path, damage, expected):
    archive = make_archive(str(tmp_path / "run.sqlite"), 4, 3)
    db = sqlite3.connect(archive)
    loosen(db)
    db.executescript(damage)
    db.commit()
    db.close()
    done = report(archive, "-o", str(tmp_path / "report.html"))
    assert done.returncode == 1
    assert done.stderr.startswith(f"report: {archive}") and expected in done.stderr, done.stderr
    assert done.stderr.count("\n") == 1
    assert not (tmp_path / "report.html").exists()


HOSTILE_VALUES = [None, '<b id="hostile">1</b>', "", "7", "1.5", "\u0663", b"\x00\xff", float("inf"), float("-inf"),
                  -1, 0, 1, 2, 4096, 4097, 2 ** 63 - 1, -2 ** 63, 0.5, 1e300, "[Evolution]\nmutation=1e999\n",
                  "swimlab-genome 1\ngenome colour 1 1 1 size 1\nfins 0\nend\nEOF\n"]
HOSTILE_CASES = 36


class Elements(html.parser.HTMLParser):
    def __init__(self):
        super().__init__()
        self.ids = []

    def handle_starttag(self, tag, attributes):
        self.ids += [value for name, value in attributes if name == "id"]


def hostile_case(folder, number):
    """A report of an archive given a few hostile values in random places: a page without their markup, or
    one line and exit status 1; never a traceback."""
    generator = random.Random(number)
    archive = make_archive(str(folder / "run.sqlite"), number, 3)
    db = sqlite3.connect(archive)
    loosen(db)
    changes = []
    for _ in range(generator.randint(1, 3)):
        table = generator.choice(["run", "generation", "creature", "fin"])
        column = generator.choice([c[1] for c in db.execute(f"PRAGMA table_info({table})")])
        value = generator.choice(HOSTILE_VALUES)
        where = "" if table == "run" else f" WHERE generation = {generator.randint(1, 3)}"
        db.execute(f"UPDATE {table} SET {column} = ?{where}", (value,))
        changes.append(f"{table}.{column}{where} = {value!r}")
    if generator.random() < 0.3:  # the planted genome, a column of newer archives
        value = generator.choice(HOSTILE_VALUES)
        db.execute("ALTER TABLE run ADD planted TEXT")
        db.execute("UPDATE run SET planted = ?", (value,))
        changes.append(f"run.planted = {value!r}")
    db.commit()
    db.close()
    page = folder / "report.html"
    done = report(archive, "-o", str(page))
    return changes, done, page


def test_hostile_values_anywhere_give_a_page_without_their_markup_or_one_line(tmp_path):
    folders = [tmp_path / str(number) for number in range(HOSTILE_CASES)]
    for folder in folders:
        folder.mkdir()
    # Without a drawing program each report builds one: then one at a time.
    workers = os.cpu_count() if os.environ.get("SWIMLAB_RENDER_GENOMES") else 1
    with concurrent.futures.ThreadPoolExecutor(max_workers=workers) as pool:
        results = list(pool.map(hostile_case, folders, range(HOSTILE_CASES)))
    outcomes = set()
    for changes, done, page in results:
        assert "Traceback" not in done.stderr, (changes, done.stderr)
        assert done.returncode in (0, 1), (changes, done.stderr)
        if done.returncode == 1:
            assert done.stderr.startswith("report: ") and done.stderr.count("\n") == 1, (changes, done.stderr)
            assert not page.exists()
        else:
            elements = Elements()
            elements.feed(page.read_text())
            assert "hostile" not in elements.ids, changes
        outcomes.add(done.returncode)
    assert outcomes == {0, 1}  # some damage is harmless (an unshown column), some is refused


def fork_archive(path, parent_parameters):
    """A fork after generation 3 of a run of six, written into an archive of its own: generations 4 ... 6."""
    make_archive(path, 9, 6, experiment_text(mutation=3))
    db = sqlite3.connect(path)
    db.execute("DELETE FROM generation WHERE generation <= 3")
    for table in ("creature", "fin"):
        db.execute(f"DELETE FROM {table} WHERE generation <= 3")
    db.execute("UPDATE creature SET parent_a = NULL, parent_b = NULL WHERE generation = 4")
    db.execute("UPDATE run SET fork_seed = 9, fork_generation = 3")
    if parent_parameters is not None:
        db.execute("ALTER TABLE run ADD parent_parameters TEXT")
        db.execute("UPDATE run SET parent_parameters = ?", (parent_parameters,))
    db.commit()
    db.close()
    return path


def test_a_fork_is_bred_again_from_its_parent_or_said_to_be_beyond_reach(tmp_path):
    with_parent = fork_archive(str(tmp_path / "fork.sqlite"), experiment_text())
    without = fork_archive(str(tmp_path / "old.sqlite"), None)
    page = tmp_path / "report.html"
    done = report(with_parent, without, "-o", str(page))
    assert done.returncode == 0, done.stderr
    (lines,) = reproduce_lines(page)
    # Generation 4 began at step 36000 (the fixture's generations end every 12000 steps).
    assert lines[0].startswith("swimlab --headless --seed 9 --generations 6 --set population=64")
    assert lines[0].endswith("--set mutation=1 --set start_energy=10000 --frames 36000 --save fork-parent.save")
    assert lines[1].startswith("swimlab --headless --load fork-parent.save --set population=64")
    assert lines[1].endswith("--set mutation=3 --set start_energy=10000 --archive fork-reproduced.sqlite")
    text = page.read_text()
    # Each in its row and its section, the fork also in the note under its commands.
    assert text.count(">4 … 6 of 6<") == 4 and text.count("fork of seed 9 after generation 3") == 2 * 3
    assert "the parent&#x27;s parameters are not in the archive" in text

"""tools/report: the page opens offline in headless Chromium and its figures hold the archives' numbers; bad
arguments and inputs are refused in one line and leave no page."""
import json
import os
import sqlite3
import subprocess
import tempfile

import pytest

from conftest import ROOT, make_archive, merge_archives

REPORT = os.path.join(ROOT, "tools", "report")


def report(*arguments, cwd=None):
    return subprocess.run(["/usr/bin/python3", REPORT, *arguments], capture_output=True, text=True, cwd=cwd)


def start_browser():
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    profile = tempfile.mkdtemp(prefix="swimlab-chromium-")
    for argument in ["--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                     "--disable-component-update", "--disable-sync", "--user-data-dir=" + profile,
                     "--window-size=1200,1400"]:
        options.add_argument(argument)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")  # Chromium's sandbox refuses to run as root
    options.set_capability("goog:loggingPrefs", {"performance": "ALL"})
    return webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options), profile


def column(path, sql):
    db = sqlite3.connect(path)
    try:
        return [row[0] for row in db.execute(sql)]
    finally:
        db.close()


def test_a_report_of_three_seeds_opens_offline_and_its_figures_hold_the_archives_numbers(archives, tmp_path):
    page = tmp_path / "report.html"
    done = report(*archives, "-o", str(page))
    assert done.returncode == 0, done.stderr
    browser, profile = start_browser()
    try:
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
        browser.save_screenshot(str(tmp_path / "report.png"))
    finally:
        browser.quit()
        subprocess.run(["rm", "-rf", profile])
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
        assert rows[index][1:] == [str(seed), "default", "3 of 3", str(last), shown(last_best), shown(best)]
    # The three seeds share their parameters: one group, the median of the three runs per generation.
    across = by_kind[("across", None)]["default parameters"]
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


def test_a_sweeps_merged_archive_gives_the_report_of_its_runs(archives, tmp_path):
    merged = merge_archives(archives, str(tmp_path / "all.sqlite"))
    apart, together = tmp_path / "apart.html", tmp_path / "together.html"
    assert report(*archives, "-o", str(apart)).returncode == 0
    done = report(merged, "-o", str(together))
    assert done.returncode == 0, done.stderr
    assert figure_data(together) == figure_data(apart)
    text = together.read_text()
    assert "all.sqlite (seed 2)" in text and "--seed 2 --generations 3 --frames 36000 --archive seed-2.sqlite" in text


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


def test_several_parameter_sets_get_a_colour_each(tmp_path):
    runs = [make_archive(str(tmp_path / f"{name}-{seed}.sqlite"), seed, 2, parameters)
            for name, parameters in (("a", "--mutation 0.1"), ("b", "--mutation 0.3")) for seed in (1, 2)]
    page = tmp_path / "report.html"
    assert report(*runs, "-o", str(page)).returncode == 0
    data = figure_data(page)[("across", None)]
    assert sorted(data) == ["--mutation 0.1", "--mutation 0.3"]
    assert data["--mutation 0.3"]["runs"] == [1, 2]


@pytest.mark.parametrize("arguments, expected", [
    ([], "usage: tools/report"),
    (["run.sqlite"], "usage: tools/report"),
    (["run.sqlite", "-o", "a.html", "-o", "b.html"], "report: -o is given twice"),
    (["missing.sqlite", "-o", "report.html"], "report: missing.sqlite: no such file"),
    (["text.sqlite", "-o", "report.html"], "report: text.sqlite: not a run archive"),
    (["empty.sqlite", "-o", "report.html"], "report: empty.sqlite: not a run archive (no table run"),
    (["run.sqlite", "-o", "run.sqlite"], "report: -o names the archive run.sqlite"),
    (["run.sqlite", "--frames", "-o", "report.html"], "report: unknown option: --frames"),
])
def test_bad_arguments_and_inputs_are_refused_in_one_line(tmp_path, arguments, expected):
    make_archive(str(tmp_path / "run.sqlite"), 1, 2)
    (tmp_path / "text.sqlite").write_text("not a database, only text that is long enough to be read as one\n" * 20)
    sqlite3.connect(str(tmp_path / "empty.sqlite")).execute("CREATE TABLE other (x)").connection.close()
    before = (tmp_path / "run.sqlite").read_bytes()
    done = report(*arguments, cwd=tmp_path)
    assert done.returncode == 2
    assert done.stderr.startswith(expected) and done.stderr.count("\n") == 1, done.stderr
    assert not (tmp_path / "report.html").exists() and not (tmp_path / "a.html").exists()
    assert (tmp_path / "run.sqlite").read_bytes() == before


def test_a_page_that_cannot_be_written_leaves_nothing_and_keeps_the_older_one(tmp_path):
    archive = make_archive(str(tmp_path / "run.sqlite"), 1, 2)
    done = report(archive, "-o", str(tmp_path / "missing" / "report.html"))
    assert done.returncode == 1 and done.stderr.startswith("report: cannot write ") and done.stderr.count("\n") == 1
    (tmp_path / "report.html").mkdir()
    done = report(archive, "-o", str(tmp_path / "report.html"))
    assert done.returncode == 1 and done.stderr.count("\n") == 1, done.stderr
    assert [p.name for p in tmp_path.iterdir() if p.name.endswith(".tmp")] == []

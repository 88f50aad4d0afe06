"""Timings of the page against the native program (scripts/bench-web.sh).

    page_bench.py NATIVE_PROGRAM WEB_BUILD_FOLDER [ASYNCIFY_WEB_BUILD_FOLDER] [REPETITIONS]

Prints medians of REPETITIONS (default 5) runs, alternating the builds:
  breeding    the 20 unattended generations (240000 turns), in the page with
              its drawing, and natively headless; the page from its first turn to its close
  play        frames shown and turns run per second at 800 x 600 during play
  first frame milliseconds from the start of navigation to the first frame on the canvas
  sizes       the site's files, as stored and gzip-compressed
"""
import gzip
import os
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))),
                                'tests', 'web'))
import web_test  # noqa: E402

BREEDING_TURNS = 240000
PLAY_SAMPLE_S = 5.0


def page_run(browser, address, query, until):
    browser.get(address + 'index.html' + query)
    deadline = time.time() + 300
    while time.time() < deadline:
        state = browser.execute_script(web_test.SESSION + '(%s) && '
                                       '{endedAt: s.endedAt, openedAt: s.openedAt, firstFrameAt: s.firstFrameAt}' % until)
        if state:
            return state
        time.sleep(0.02)
    raise RuntimeError('the page never got to ' + until)


def play_rates(browser, address):
    page_run(browser, address, '?generations=0', 's.framesShown > 10')
    sample = 'const s = window.swimlab.session; return [s.framesShown, s.turns, performance.now()];'
    before = browser.execute_script(sample)
    time.sleep(PLAY_SAMPLE_S)
    after = browser.execute_script(sample)
    seconds = (after[2] - before[2]) / 1000
    return (after[0] - before[0]) / seconds, (after[1] - before[1]) / seconds


def main():
    native, builds = os.path.abspath(sys.argv[1]), [os.path.abspath(sys.argv[2])]
    if len(sys.argv) > 3 and sys.argv[3]:
        builds.append(os.path.abspath(sys.argv[3]))
    repetitions = int(sys.argv[4]) if len(sys.argv) > 4 else 5
    servers = [web_test.Server(os.path.join(b, 'site')) for b in builds]
    browser, profile = web_test.start_browser()
    names = ['per-turn call', 'ASYNCIFY'][:len(builds)]
    breeding = {name: [] for name in names + ['native headless']}
    play = {name: [] for name in names}
    first = {name: [] for name in names}
    folder = web_test.Folder()
    try:
        for _ in range(repetitions):
            start = time.perf_counter()
            subprocess.run([native, '--headless', '--frames', str(BREEDING_TURNS)], cwd=folder.path,
                           stdout=subprocess.DEVNULL, check=True)
            breeding['native headless'].append(time.perf_counter() - start)
            for name, server in zip(names, servers):
                s = page_run(browser, server.address, '?frames=%d' % BREEDING_TURNS, 's.ended')
                breeding[name].append((s['endedAt'] - s['openedAt']) / 1000)
                first[name].append(page_run(browser, server.address, '?frames=60', 's.ended')['firstFrameAt'])
                play[name].append(play_rates(browser, server.address))
    finally:
        browser.quit()
    native_s = statistics.median(breeding['native headless'])
    print('breeding, %d turns (median of %d):' % (BREEDING_TURNS, repetitions))
    for name, times in breeding.items():
        print('  %-16s %6.2f s  %4.1f x native headless   (runs: %s)' % (
            name, statistics.median(times), statistics.median(times) / native_s, ' '.join('%.2f' % t for t in times)))
    for name in names:
        print('%s: play at 800 x 600: %.1f frames/s, %.0f turns/s; first frame after %.0f ms' % (
            name, statistics.median(f for f, _ in play[name]), statistics.median(t for _, t in play[name]),
            statistics.median(first[name])))
    for build in builds:
        print('sizes of %s/site:' % build)
        site = os.path.join(build, 'site')
        for name in sorted(os.listdir(site)):
            with open(os.path.join(site, name), 'rb') as f:
                data = f.read()
            print('  %-14s %8d bytes, %8d gzipped' % (name, len(data), len(gzip.compress(data, 9))))


if __name__ == '__main__':
    main()

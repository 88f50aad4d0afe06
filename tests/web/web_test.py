"""The WebAssembly builds against the native program and tests/pinned/.

    web_test.py NATIVE_PROGRAM WEB_BUILD_FOLDER [unittest arguments]

NodeProgram runs build-web/swimlab.js under node; Page drives build-web/site/
in headless Chromium through selenium with Debian's chromedriver, served from
127.0.0.1. Every run gets a fresh folder holding main.INI (800 x 600) and Data/.
"""
import functools
import hashlib
import http.server
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
PINNED = os.path.join(ROOT, 'tests', 'pinned')
HERE = os.path.dirname(os.path.abspath(__file__))
NATIVE = WEB = None  # set from the command line
MAIN_INI = b'[Screen]\nWidth=800\nHeight=600\n'
PROGRAM_TIMEOUT_S = 120


def pinned(name):
    with open(os.path.join(PINNED, name), encoding='ascii') as f:
        return f.read().split('\n')[0]


def png_pixels(data):
    """(width, height, RGBA bytes) of an 8-bit RGB or RGBA PNG, as the program writes."""
    assert data[:8] == b'\x89PNG\r\n\x1a\n'
    pos, idat = 8, b''
    while pos < len(data):
        length, kind = struct.unpack('>I4s', data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b'IHDR':
            width, height, depth, colour = struct.unpack('>IIBB', body[:10])
            assert depth == 8 and colour in (2, 6)
        elif kind == b'IDAT':
            idat += body
        pos += 12 + length
    channels = 3 if colour == 2 else 4
    raw, stride = zlib.decompress(idat), width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b, c = previous[i], previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        previous = line
    pixels = b''.join(rows)
    if channels == 3:
        pixels = b''.join(pixels[i:i + 3] + b'\xff' for i in range(0, len(pixels), 3))
    return width, height, pixels


def pixel_digest(width, height, rgba):
    """SHA-256 of "WxH" and the pixels as red, green, blue, 255 (tests/pinned/README.md)."""
    opaque = bytearray(rgba)
    opaque[3::4] = b'\xff' * (len(opaque) // 4)
    return hashlib.sha256(b'%dx%d' % (width, height) + bytes(opaque)).hexdigest()


class Folder:
    """A program folder: main.INI, Data/, and whatever a run writes."""

    def __init__(self):
        self.path = tempfile.mkdtemp(prefix='swimlab-web-')
        with open(os.path.join(self.path, 'main.INI'), 'wb') as f:
            f.write(MAIN_INI)
        os.symlink(os.path.join(ROOT, 'Data'), os.path.join(self.path, 'Data'))

    def write(self, name, data):
        with open(os.path.join(self.path, name), 'wb') as f:
            f.write(data if isinstance(data, bytes) else data.encode())

    def read(self, name):
        with open(os.path.join(self.path, name), 'rb') as f:
            return f.read()

    def run(self, command, args, headless=True):
        done = subprocess.run(command + (['--headless'] if headless else []) + args, cwd=self.path,
                              capture_output=True, timeout=PROGRAM_TIMEOUT_S)
        return done.returncode, done.stdout, done.stderr


def run_native(folder, args):
    return folder.run([NATIVE], args)


def run_node(folder, args, headless=True):
    return folder.run(['node', os.path.join(WEB, 'swimlab.js')], args, headless)


class NodeProgram(unittest.TestCase):
    """The node build gives the native program's files and output, bit for bit."""

    def both(self, args, files=(), script=None):
        """Runs both programs with args; returns {name: (native bytes, node bytes)} of files and stdout."""
        out = {}
        results = []
        for run in (run_native, run_node):
            folder = Folder()
            if script is not None:
                folder.write('script.input', script)
            status, stdout, stderr = run(folder, args)
            results.append((status, stdout, stderr, {name: folder.read(name) for name in files}))
        (native_status, native_out, native_err, native_files), (node_status, node_out, node_err, node_files) = results
        self.assertEqual(native_status, 0, native_err)
        self.assertEqual(node_status, 0, node_err)
        self.assertEqual(node_out, native_out, 'stdout of ' + ' '.join(args))
        for name in files:
            self.assertEqual(node_files[name], native_files[name], name + ' of ' + ' '.join(args))
        return native_out, node_files

    def test_the_default_run_prints_the_pinned_progress(self):
        out, files = self.both(['--frames', '240000', '--stats', 'stats.csv', '--dump-state', 'dump.txt'],
                               ['stats.csv', 'dump.txt'])
        with open(os.path.join(PINNED, 'headless-stdout.txt'), 'rb') as f:
            self.assertEqual(out, f.read())

    def test_the_pinned_frames(self):
        with open(os.path.join(HERE, 'play-held-hover.input'), encoding='ascii') as f:
            play = f.read()
        cases = [('turn-60', 60, None), ('turn-11940', 11940, None), ('play-held-hover', 150, play),
                 ('breeding-end-plus-100', 240100, None),
                 ('overlay-turn-120000', 120000, '1 key 59 down\n1 key 201 down\n')]
        for name, turns, script in cases:
            with self.subTest(frame=name):
                args = ['--frames', str(turns), '--screenshot', 'shot.png', '--dump-state', 'dump.txt']
                if script:
                    args += ['--input', 'script.input']
                _, files = self.both(args, ['shot.png', 'dump.txt'], script)
                self.assertEqual(pixel_digest(*png_pixels(files['shot.png'])), pinned('frame-%s.sha256' % name))

    def test_saves_and_loads(self):
        args = ['--seed', '7', '--generations', '2', '--frames', '30000', '--save', 'run.save']
        _, files = self.both(args + ['--input', 'script.input'], ['run.save', 'swimlab-20000.save'],
                             '20000 key 63 down\n20001 key 63 up\n')
        folder = Folder()
        folder.write('run.save', files['run.save'])
        for run in (run_native, run_node):
            status, _, err = run(folder, ['--load', 'run.save', '--frames', '5000', '--dump-state', run.__name__])
            self.assertEqual(status, 0, err)
        self.assertEqual(folder.read('run_node'), folder.read('run_native'))

    def test_bad_input_stops_both_alike(self):
        folder = Folder()
        folder.write('bad.save', 'swimlab-save 1\nrun seed x\n')
        for args in (['--seed', 'x'], ['--load', 'bad.save'], ['--load', 'missing.save']):
            with self.subTest(args=args):
                native, node = run_native(folder, args), run_node(folder, args)
                self.assertEqual(native[0], 2)
                self.assertEqual(node[0], 2)
                self.assertEqual(node[2], native[2])

    def test_the_archive_is_refused_without_sqlite(self):
        folder = Folder()
        for option, args in (('--archive', ['--archive', 'a.sqlite']),
                             ('--replay', ['--replay', 'a.sqlite', '--generation', '1'])):
            with self.subTest(args=args):
                status, _, stderr = run_node(folder, args + ['--frames', '1'])
                self.assertEqual(status, 2)
                self.assertEqual(stderr, b'swimlab: ' + option.encode() +
                                 b' needs SQLite, which this build of the program does not have\n')
                self.assertFalse(os.path.exists(os.path.join(folder.path, 'a.sqlite')))

    def test_an_installation_beside_node_is_not_the_programs(self):
        with tempfile.TemporaryDirectory() as prefix:
            node = os.path.join(prefix, 'bin', 'node')
            os.makedirs(os.path.dirname(node))
            real = os.path.realpath(shutil.which('node'))
            try:
                os.link(real, node)
            except OSError:
                shutil.copy2(real, node)
            share = os.path.join(prefix, 'share', 'swimlab')
            os.makedirs(share)
            with open(os.path.join(share, 'main.INI'), 'wb') as f:
                f.write(b'[Screen]\nWidth=320\nHeight=200\n')
            os.symlink(os.path.join(ROOT, 'Data'), os.path.join(share, 'Data'))
            shots = []
            for command in ([NATIVE], [node, os.path.join(WEB, 'swimlab.js')]):
                folder = tempfile.mkdtemp(dir=prefix)  # no main.INI, no Data/
                done = subprocess.run(command + ['--headless', '--frames', '10', '--screenshot', 'shot.png'],
                                      cwd=folder, capture_output=True, timeout=PROGRAM_TIMEOUT_S)
                self.assertEqual(done.returncode, 0, done.stderr)
                with open(os.path.join(folder, 'shot.png'), 'rb') as f:
                    shots.append(f.read())
        self.assertEqual(png_pixels(shots[1])[:2], (400, 300))
        self.assertEqual(shots[1], shots[0])

    def test_without_headless_there_is_no_window_to_start(self):
        folder = Folder()
        status, out, err = run_node(folder, ['--frames', '60', '--dump-state', 'dump.txt'], headless=False)
        self.assertEqual(status, 1)
        self.assertEqual(err, b'swimlab: no page to show the window in: run with --headless\n')
        self.assertEqual(out, b'')
        self.assertFalse(os.path.exists(os.path.join(folder.path, 'dump.txt')))


class Server:
    """The site, served from 127.0.0.1 on a free port."""

    class Quiet(http.server.SimpleHTTPRequestHandler):
        extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, '.wasm': 'application/wasm'}

        def log_message(self, *args):
            pass

    def __init__(self, site):
        self.httpd = http.server.ThreadingHTTPServer(('127.0.0.1', 0), functools.partial(self.Quiet, directory=site))
        threading.Thread(target=self.httpd.serve_forever, daemon=True).start()
        self.address = 'http://127.0.0.1:%d/' % self.httpd.server_address[1]

    def close(self):
        self.httpd.shutdown()


def start_browser():
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    options = webdriver.ChromeOptions()
    options.binary_location = '/usr/bin/chromium'
    profile = tempfile.mkdtemp(prefix='swimlab-chromium-')
    for arg in ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
                '--disable-component-update', '--disable-sync', '--user-data-dir=' + profile,
                '--window-size=1024,900']:
        options.add_argument(arg)
    if os.geteuid() == 0:
        options.add_argument('--no-sandbox')  # Chromium's sandbox refuses to run as root
    return webdriver.Chrome(service=Service('/usr/bin/chromedriver'), options=options), profile


CANVAS_DIGEST = '''const done = arguments[arguments.length - 1];
const canvas = document.getElementById('screen');
const pixels = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
const head = new TextEncoder().encode(canvas.width + 'x' + canvas.height);
const all = new Uint8Array(head.length + pixels.length);
all.set(head);
all.set(pixels, head.length);
crypto.subtle.digest('SHA-256', all).then(
    d => done(Array.from(new Uint8Array(d)).map(x => x.toString(16).padStart(2, '0')).join('')));'''

SESSION = 'const s = window.swimlab && window.swimlab.session; return s && '


class Page(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = Server(os.path.join(WEB, 'site'))
        cls.browser, cls.profile = start_browser()
        cls.browser.set_script_timeout(60)

    @classmethod
    def tearDownClass(cls):
        cls.browser.quit()
        cls.server.close()
        shutil.rmtree(cls.profile, ignore_errors=True)

    def open(self, query=''):
        self.browser.get(self.server.address + 'index.html' + query)
        self.wait_for('s.opened || s.stderr.length > 0')

    def session(self, expression):
        return self.browser.execute_script(SESSION + '(' + expression + ')')

    def wait_for(self, condition, seconds=120):
        deadline = time.time() + seconds
        while time.time() < deadline:
            if self.session(condition):
                return
            time.sleep(0.05)
        self.fail('the page never got to: ' + condition)

    def page_file(self, name):
        return bytes(self.session('Array.from(s.module.FS.readFile(%r))' % name))

    def canvas_digest(self):
        return self.browser.execute_async_script(CANVAS_DIGEST)

    def message(self):
        return self.browser.find_element('id', 'message').text

    def test_the_first_frames_are_the_pinned_ones(self):
        for name, turns, more in (('turn-60', 60, ''), ('turn-11940', 11940, ''), ('turn-60', 60, '&every-frame')):
            with self.subTest(frame=name, options=more):
                self.open('?frames=%d%s' % (turns, more))
                self.wait_for('s.ended')
                self.assertEqual(self.canvas_digest(), pinned('frame-%s.sha256' % name))

    def test_options_from_the_address_are_the_command_line(self):
        self.open('?seed=7&generations=2&overlay=1&frames=26000&dump-state=/dump.txt&screenshot=/shot.png')
        self.wait_for('s.ended')
        folder = Folder()
        status, _, err = run_native(folder, ['--seed', '7', '--generations', '2', '--overlay', '--frames', '26000',
                                             '--dump-state', 'dump.txt', '--screenshot', 'shot.png',
                                             '--stats', 'stats.csv'])
        self.assertEqual(status, 0, err)
        self.assertEqual(self.page_file('/dump.txt'), folder.read('dump.txt'))
        self.assertEqual(self.canvas_digest(), pixel_digest(*png_pixels(folder.read('shot.png'))))
        self.browser.find_element('id', 'stats').click()
        self.assertEqual(bytes(self.session("Array.from(s.downloads.find(d => d.name === 'swimlab-stats.csv').bytes)")),
                         folder.read('stats.csv'))

    def test_bad_options_and_files_say_so(self):
        from selenium.webdriver.support.ui import WebDriverWait
        self.open('?seed=x')
        self.assertIn("swimlab: bad value for --seed", self.message())
        # The page is the run's window: it starts no headless run, not even
        # one that a flag's value would give.
        for query, expected in (('?frames=60&headless', 'headless runs are for the node program'),
                                ('?headless=0', 'headless runs are for the node program'),
                                ('?overlay=--headless', 'The address gives the flag overlay the value "--headless"'),
                                ('?frames=60&every-frame=--headless', 'The address gives the flag every-frame the value'),
                                ('?rasterise-all=--frames&frames=60', 'The address gives the flag rasterise-all the value'),
                                ('?overlay=yes', 'a flag is given as ?overlay or ?overlay=1, or left out with ?overlay=0.')):
            with self.subTest(query=query):
                self.browser.get(self.server.address + 'index.html' + query)
                WebDriverWait(self.browser, 60).until(lambda _: self.message())
                self.assertIn(expected, self.message())
                self.assertIsNone(self.browser.execute_script('return window.swimlab && window.swimlab.session'))
        self.open('?frames=100000')
        chooser = self.browser.find_element('id', 'load')
        bad = os.path.join(tempfile.mkdtemp(), 'cut.save')
        with open(bad, 'w') as f:
            f.write('swimlab-save 1\n')
        chooser.send_keys(bad)
        self.wait_for('s.stderr.length > 0')
        self.assertIn('swimlab: cannot load /cut.save: line 2', self.message())
        # A dropped file is loaded the same way.
        self.session('s.picked = true')
        self.browser.execute_script('''
            const files = new DataTransfer();
            files.items.add(new File(['swimlab-save 3\\n'], 'other version.save'));
            document.body.dispatchEvent(new DragEvent('drop', {dataTransfer: files, bubbles: true, cancelable: true}));''')
        self.wait_for('!s.picked && s.stderr.length > 0')
        self.assertIn('swimlab: cannot load /other_version.save: line 1', self.message())

    def test_without_webassembly_the_page_says_so(self):
        self.browser.execute_cdp_cmd('Page.addScriptToEvaluateOnNewDocument', {'source': 'delete window.WebAssembly;'})
        try:
            self.browser.get(self.server.address + 'index.html')
            self.assertIn('no WebAssembly', self.message())
        finally:
            self.browser.quit()
            type(self).browser, type(self).profile = start_browser()

    def test_a_picked_save_goes_on_as_natively(self):
        folder = Folder()
        status, _, err = run_native(folder, ['--generations', '1', '--frames', '13000', '--save', 'run.save'])
        self.assertEqual(status, 0, err)
        status, _, err = run_native(folder, ['--load', 'run.save', '--frames', '3000', '--dump-state', 'dump.txt'])
        self.assertEqual(status, 0, err)
        self.open('?frames=3000&dump-state=/dump.txt')
        self.session('s.picked = true')
        self.browser.find_element('id', 'load').send_keys(os.path.join(folder.path, 'run.save'))
        self.wait_for('!s.picked && s.ended')
        self.assertEqual(self.session('s.stderr'), [])
        self.assertEqual(self.page_file('/dump.txt'), folder.read('dump.txt'))

    def test_a_session_of_real_input_replays_natively(self):
        from selenium.webdriver.common.action_chains import ActionChains
        from selenium.webdriver.common.actions.action_builder import ActionBuilder
        from selenium.webdriver.common.actions.mouse_button import MouseButton
        from selenium.webdriver.common.actions.wheel_input import ScrollOrigin
        from selenium.webdriver.common.keys import Keys
        # In play from the start: breeding runs so many turns a second that
        # the run would end before the driver's first key.
        turns = 30000
        self.open('?generations=0&frames=%d&dump-state=/dump.txt&screenshot=/shot.png' % turns)
        canvas = self.browser.find_element('id', 'screen')
        below = self.browser.find_element('id', 'help')
        # Esc sends every creature back to the centre; F1 shows the statistics; the wheel zooms; a left drag
        # pans and ends below the canvas; a right drag carries a creature;
        # Ctrl + click sets the goal; F5 saves.
        ActionChains(self.browser).send_keys(Keys.ESCAPE).pause(0.2).send_keys(Keys.F1).pause(0.1).perform()
        ActionChains(self.browser).scroll_from_origin(ScrollOrigin.from_element(canvas), 0, -200).pause(0.1).perform()
        ActionChains(self.browser).move_to_element_with_offset(canvas, -100, -50).click_and_hold().pause(0.1) \
            .move_by_offset(60, 40).pause(0.1).move_to_element(below).pause(0.1).release().pause(0.1).perform()
        carry = ActionBuilder(self.browser)
        carry.pointer_action.move_to(canvas, 0, 0).pointer_down(MouseButton.RIGHT).pause(0.1) \
            .move_by(-80, -60).pause(0.1).pointer_up(MouseButton.RIGHT)
        carry.perform()
        ActionChains(self.browser).move_to_element_with_offset(canvas, 120, 80).key_down(Keys.CONTROL).click() \
            .key_up(Keys.CONTROL).pause(0.1).send_keys(Keys.F5).perform()
        self.wait_for('s.ended')
        log = self.session('s.inputLog')
        for event in ('key 1 down', 'key 59 down', 'wheel 240', 'button 1 down', 'key 29 down', 'button 0 down',
                      'key 63 down'):
            self.assertIn(' %s\n' % event, log)
        released = [line for line in log.split('\n') if line.endswith('button 0 up')][0]
        cursor = log.split('\n')[log.split('\n').index(released) - 1].split()
        self.assertGreater(int(cursor[3]), 600, 'the release below the canvas: ' + log)

        folder = Folder()
        folder.write('script.input', log)
        status, _, err = run_native(folder, ['--generations', '0', '--frames', str(turns), '--input', 'script.input',
                                             '--dump-state', 'dump.txt', '--screenshot', 'shot.png'])
        self.assertEqual(status, 0, err)
        self.assertEqual(self.page_file('/dump.txt'), folder.read('dump.txt'))
        native_frame = pixel_digest(*png_pixels(folder.read('shot.png')))
        self.assertEqual(self.canvas_digest(), native_frame)
        self.assertEqual(pixel_digest(*png_pixels(self.page_file('/shot.png'))), native_frame)
        saves = self.session("s.downloads.filter(d => d.name.endsWith('.save')).map(d => d.name)")
        self.assertEqual(len(saves), 1)
        self.assertEqual(bytes(self.session('Array.from(s.downloads[0].bytes)')), folder.read(saves[0]))

    def test_help_line_and_the_browsers_own_use_of_keys(self):
        self.open('?generations=0')
        help_line = self.browser.find_element('id', 'help')
        self.assertTrue(help_line.is_displayed())
        for key in ('Esc', 'Space', 'Page Up', 'F1', 'Home', 'F5', 'Ctrl + click', 'wheel'):
            self.assertIn(key, help_line.text)
        suppressed = self.browser.execute_script('''
            const canvas = document.getElementById('screen');
            const key = (code, repeat) => {
                const e = new KeyboardEvent('keydown', {code, repeat, bubbles: true, cancelable: true});
                canvas.dispatchEvent(e);
                return e.defaultPrevented;
            };
            const menu = new MouseEvent('contextmenu', {bubbles: true, cancelable: true});
            canvas.dispatchEvent(menu);
            const before = window.swimlab.session.queue.length;
            key('KeyA', true);
            return [key('F5', false), key('F1', false), key('Escape', false), key('KeyA', false),
                    menu.defaultPrevented, window.swimlab.session.queue.length - before];''')
        # F5, F1 and Esc are the program's; A is not; the context menu never shows; a repeat is no event.
        self.assertEqual(suppressed[:5], [True, True, True, False, True])
        self.assertEqual(suppressed[5], 4)
        # The window's focus is the program's.
        self.browser.execute_script("window.dispatchEvent(new Event('blur'))")
        self.wait_for("s.inputLog.includes(' focus lost')")
        self.browser.execute_script("window.dispatchEvent(new Event('focus'))")
        self.wait_for("s.inputLog.endsWith(' focus gained\\n')")


if __name__ == '__main__':
    NATIVE, WEB = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    unittest.main(argv=[sys.argv[0]] + sys.argv[3:], verbosity=2)

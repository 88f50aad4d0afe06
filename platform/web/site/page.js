// The page around the program (swimlab.js, built with emscripten): turns the
// address's options into the command line, queues the DOM's input for the
// browser backend (platform/web/WebBackend.cpp) to take at every turn, shows
// its frames on the canvas, and moves files in and out: saves the program
// writes (F5) are offered as downloads, a picked or dropped save starts a
// new run from it, the statistics file and the input log can be downloaded.
// window.swimlab holds the running session, for the page's tests.
'use strict';

(function () {
  // The kinds of event the backend takes (WebBackend.cpp, PageEvent).
  const PAGE_EVENT = { KEY: 1, BUTTON: 2, CURSOR: 3, WHEEL: 4, FOCUS: 5, VISIBLE: 6 };
  // Keys the program uses whose meaning to the browser (find, reload, help,
  // scrolling, leaving full screen) is suppressed while the page has them.
  const PROGRAM_KEYS = new Set(['Escape', 'Space', 'PageUp', 'PageDown', 'F1', 'Home', 'F5']);
  // Options without a value: "?overlay" or "?overlay=1" gives it, "=0" leaves it out.
  const FLAG_OPTIONS = new Set(['overlay', 'rasterise-all', 'every-frame', 'help']);
  const WHEEL_UNITS_PER_NOTCH = 120;
  const PIXELS_PER_NOTCH = 100; // what a browser scrolls for one notch
  const LINES_PER_NOTCH = 3;
  const STATS_FILE = '/swimlab-stats.csv';
  const SAVE_NAME = /^swimlab-\d+\.save$/;

  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d', { alpha: false });
  const status = document.getElementById('status');
  const messageLine = document.getElementById('message');

  let session = null; // the running program's side of the page
  const heldButtons = new Set();

  function showMessage(text) {
    messageLine.textContent = text;
    messageLine.hidden = false;
  }

  function setStatus(text) {
    status.textContent = text;
    status.hidden = text === '';
  }

  // "?seed=7&generations=40&overlay=1" as "--seed 7 --generations 40 --overlay".
  function optionsFromAddress(search, leaveOut) {
    const args = [];
    for (const [key, value] of new URLSearchParams(search)) {
      if (leaveOut.has(key))
        continue;
      if (FLAG_OPTIONS.has(key)) {
        if (value !== '0')
          args.push('--' + key);
      } else {
        args.push('--' + key, value);
      }
    }
    return args;
  }

  function offerDownload(name, bytes, type) {
    session.downloads.push({ name, bytes });
    const url = URL.createObjectURL(new Blob([bytes], { type }));
    const link = document.createElement('a');
    link.href = url;
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), 60000);
  }

  // Saves written by F5 leave the program's file system as downloads.
  function offerSaves(s) {
    if (!s.module || s !== session)
      return;
    const fs = s.module.FS;
    for (const name of fs.readdir('/')) {
      if (!SAVE_NAME.test(name))
        continue;
      offerDownload(name, fs.readFile('/' + name), 'application/octet-stream');
      fs.unlink('/' + name);
    }
  }

  function queue(event) {
    if (session && !session.stopped)
      session.queue.push(event);
  }

  function cursorOf(event) {
    const rect = canvas.getBoundingClientRect();
    return { kind: PAGE_EVENT.CURSOR, a: Math.floor(event.clientX - rect.left), b: Math.floor(event.clientY - rect.top) };
  }

  // A new run; a loaded save comes as files to put in its file system first.
  function start(args, files) {
    if (session)
      session.stopped = true;
    heldButtons.clear();
    messageLine.hidden = true;
    setStatus('Loading…');
    const s = {
      queue: [], stopped: false, ended: false, opened: false, module: null,
      inputLog: '', stderr: [], downloads: [], framesShown: 0, turns: 0, firstFrameAt: 0, openedAt: 0, endedAt: 0,
      open(width, height) {
        canvas.width = width;
        canvas.height = height;
        s.opened = true;
        s.openedAt = performance.now();
        s.queue.push({ kind: PAGE_EVENT.VISIBLE, a: document.visibilityState === 'visible' ? 1 : 0 });
        if (document.hasFocus())
          s.queue.push({ kind: PAGE_EVENT.FOCUS, a: 1 });
      },
      takeEvent: () => s.queue.shift() || null,
      show(bytes, width, height) {
        context.putImageData(new ImageData(new Uint8ClampedArray(bytes.buffer, bytes.byteOffset, bytes.length),
          width, height), 0, 0);
        if (s.framesShown++ === 0) {
          s.firstFrameAt = performance.now();
          setStatus('');
        }
      },
      logInput: text => { s.inputLog += text; },
      message: text => showMessage(text),
      moveCursor: () => { canvas.style.cursor = 'move'; },
      frameShown(turns) {
        s.turns = turns;
        offerSaves(s);
      },
      closed() {
        s.ended = true;
        s.endedAt = performance.now();
        offerSaves(s);
        setStatus('The run has ended: reload the page for another.');
      },
    };
    session = s;
    window.swimlab.session = s;
    createSwimlab({
      arguments: args,
      swimlabPage: s,
      print: line => console.log(line),
      printErr: line => {
        console.error(line);
        if (s !== session)
          return;
        s.stderr.push(line);
        if (line.startsWith('swimlab: ') || line.startsWith('input script'))
          showMessage(line);
      },
      preRun: [module => {
        for (const file of files)
          module.FS.writeFile(file.name, file.bytes);
      }],
      // main has returned: without a window it stopped before running.
      postRun: [() => {
        if (s.opened || s !== session)
          return;
        setStatus('');
        if (s.stderr.length === 0)
          showMessage('Swimlab stopped before it started.');
      }],
      onAbort: what => showMessage('Swimlab could not run: ' + what),
    }).then(module => { s.module = module; }, error => showMessage('Swimlab could not start: ' + error));
  }

  function loadSave(file) {
    const reader = new FileReader();
    reader.onerror = () => showMessage('cannot read ' + file.name + ': ' + reader.error);
    reader.onload = () => {
      const name = '/' + (file.name.replace(/[^A-Za-z0-9._-]/g, '_') || 'loaded.save');
      const args = optionsFromAddress(location.search, new Set(['seed', 'generations', 'load', 'stats']));
      start(['--stats', STATS_FILE, ...args, '--load', name], [{ name, bytes: new Uint8Array(reader.result) }]);
    };
    reader.readAsArrayBuffer(file);
  }

  // Why the address cannot be run, or ''. The page is the run's window: a
  // headless run there would hold the tab and show nothing. A flag's value
  // would become a word of its own on the command line ("?overlay=--headless"
  // as "--overlay --headless"), so a flag takes none but 1 or 0.
  function addressError(search) {
    const options = new URLSearchParams(search);
    if (options.has('headless'))
      return 'The page shows its run: headless runs are for the node program (node swimlab.js --headless).';
    for (const [key, value] of options)
      if (FLAG_OPTIONS.has(key) && value !== '' && value !== '0' && value !== '1')
        return 'The address gives the flag ' + key + ' the value "' + value + '": a flag is given as ?' + key +
          ' or ?' + key + '=1, or left out with ?' + key + '=0.';
    return '';
  }

  const refused = addressError(location.search);
  if (refused) {
    setStatus('');
    showMessage(refused);
    return;
  }

  window.addEventListener('keydown', event => {
    if (event.target instanceof HTMLInputElement || event.target instanceof HTMLButtonElement)
      return;
    if (PROGRAM_KEYS.has(event.code))
      event.preventDefault();
    if (!event.repeat)
      queue({ kind: PAGE_EVENT.KEY, code: event.code, b: 1 });
  });
  window.addEventListener('keyup', event => {
    if (PROGRAM_KEYS.has(event.code))
      event.preventDefault();
    queue({ kind: PAGE_EVENT.KEY, code: event.code, b: 0 });
  });
  canvas.addEventListener('mousedown', event => {
    event.preventDefault();
    canvas.focus();
    heldButtons.add(event.button);
    queue(cursorOf(event));
    queue({ kind: PAGE_EVENT.BUTTON, a: event.button, b: 1 });
  });
  // Releases anywhere count, so a drag that leaves the canvas ends.
  window.addEventListener('mouseup', event => {
    if (!heldButtons.delete(event.button))
      return;
    queue(cursorOf(event));
    queue({ kind: PAGE_EVENT.BUTTON, a: event.button, b: 0 });
  });
  window.addEventListener('mousemove', event => {
    if (event.target === canvas || heldButtons.size > 0)
      queue(cursorOf(event));
  });
  canvas.addEventListener('wheel', event => {
    event.preventDefault();
    const perNotch = event.deltaMode === WheelEvent.DOM_DELTA_LINE ? LINES_PER_NOTCH
      : event.deltaMode === WheelEvent.DOM_DELTA_PAGE ? 1 : PIXELS_PER_NOTCH;
    const units = Math.round(-event.deltaY / perNotch * WHEEL_UNITS_PER_NOTCH);
    if (units !== 0)
      queue({ kind: PAGE_EVENT.WHEEL, a: units });
  }, { passive: false });
  canvas.addEventListener('contextmenu', event => event.preventDefault());
  window.addEventListener('focus', () => queue({ kind: PAGE_EVENT.FOCUS, a: 1 }));
  window.addEventListener('blur', () => queue({ kind: PAGE_EVENT.FOCUS, a: 0 }));
  document.addEventListener('visibilitychange',
    () => queue({ kind: PAGE_EVENT.VISIBLE, a: document.visibilityState === 'visible' ? 1 : 0 }));

  document.getElementById('load').addEventListener('change', event => {
    if (event.target.files.length > 0)
      loadSave(event.target.files[0]);
    event.target.value = '';
  });
  document.addEventListener('dragover', event => event.preventDefault());
  document.addEventListener('drop', event => {
    event.preventDefault();
    if (event.dataTransfer.files.length > 0)
      loadSave(event.dataTransfer.files[0]);
  });
  document.getElementById('stats').addEventListener('click', () => {
    const fs = session && session.module && session.module.FS;
    if (!fs || !fs.analyzePath(STATS_FILE).exists) {
      showMessage('No generation has ended yet: there are no statistics.');
      return;
    }
    offerDownload('swimlab-stats.csv', fs.readFile(STATS_FILE), 'text/csv');
  });
  document.getElementById('input-log').addEventListener('click', () => {
    if (session)
      offerDownload('swimlab-input.txt', new TextEncoder().encode(session.inputLog), 'text/plain');
  });

  window.swimlab = { session: null };
  const args = optionsFromAddress(location.search, new Set());
  start(new URLSearchParams(location.search).has('stats') ? args : ['--stats', STATS_FILE, ...args], []);
  canvas.focus();
})();

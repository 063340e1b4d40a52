// The page around a program of the library: loading with a progress bar, the canvas the
// machine's display is painted on, the clock that stands still while the page is hidden, the
// record's storage, touch buttons, messages, and the test mode's results. The page is set up by
// the body's data: data-program (the program's .js and .wasm), data-args, and, for a program
// that keeps a record, data-record-file (a file of one 16-bit number, the higher kept) and
// data-record-game (the recording of the game that set it, kept with it).
//
// Other scripts loaded after this one may add to the page through window.giftRelayPage:
//   addButton(label, action)  a button in the page's button row; focus then goes back to the picture
//                             (one of class game-button goes into the row's "More" menu when
//                             the row has no room for it on one line)
//   beforeRun(hook)           hook(args, FS) before every run; returns the arguments to run with
//   onRunEnd(hook)            hook({status, trace}) after every run
//   onGameEnd(hook)           hook(recording, start, number) after each game the player played:
//                             the text of a recording that replays the run up to it, the
//                             retrace the game started at, which game of the run it is (from 1)
//   recordGameText()          the record's game kept in storage, as text ('' without one)
//   panels                    {element, open(), close(), covers()} of each panel over or beside
//                             the picture
//   onRecordGame(hook)        hook(bytes, stored) when the record's game (data-record-game) is
//                             known: at the start and when another tab kept one (stored: from
//                             storage), and each time the program here keeps a new one
//   say(line)                 one line on the page
//   tell(text)                what a screen reader hears of the game's state (#state)
//   runAgain                  false: a run that ends well does not start again at the title
//   draws, runs, display      pictures drawn, runs ended, where the display's memory is
(function () {
  'use strict';
  var body = document.body;
  var program = body.dataset.program;
  var recordFile = body.dataset.recordFile || '';
  var params = new URLSearchParams(location.search);
  var testOptions = ['keys', 'start-time', 'screenshots', 'max-retraces'];
  var testMode = testOptions.some(function (name) { return params.has(name); });
  var canvas = document.getElementById('screen');
  var message = document.getElementById('message');
  var buttonRow = document.getElementById('buttons');
  var said = {};
  // Replays (replay.js), when the page has them: it is loaded first and leaves its hooks here.
  var replay = window.giftRelayReplayHooks || null;

  var page = window.giftRelayPage = {
    draws: 0,
    runs: 0,
    runAgain: !testMode,
    buttons: buttonRow,
    addButton: addButton,
    beforeRun: function (hook) { beforeRunHooks.push(hook); },
    onRunEnd: function (hook) { runEndHooks.push(hook); },
    onGameEnd: function (hook) { gameEndHooks.push(hook); },
    onRecordGame: function (hook) { recordGameHooks.push(hook); },
    say: function (line) { say(line); },
    // A watched replay is over: the canvas stays on its last picture before any fade.
    showSteady: function () {
      if (!steady) return;
      display = page.display = { frame: 0, colours: 0, picture: true, copy: steady };
      changed = true;
      requestPaint();
    },
    recordGameText: function () { return storedGame ? new TextDecoder().decode(storedGame) : ''; },
  };
  var recordGameHooks = [];
  var gameEndHooks = [];
  var beforeRunHooks = [];
  var runEndHooks = [];

  // One line on the page; the same line is said once.
  function say(line) {
    if (said[line]) return;
    said[line] = true;
    var div = document.createElement('div');
    div.textContent = line;
    message.appendChild(div);
  }

  function fail(line) {
    say(line);
    hideLoading();
    window.giftRelay = { status: 1, screenshots: {}, trace: [] };
  }

  function addButton(label, action) {
    var button = document.createElement('button');
    button.type = 'button';
    button.textContent = label;
    button.addEventListener('click', function (e) {
      action(e);
      canvas.focus();
    });
    buttonRow.appendChild(button);
    return button;
  }

  // --- loading -------------------------------------------------------------------------------
  var loading = document.getElementById('loading');
  var loadingBar = document.getElementById('loading-bar');
  function hideLoading() { if (loading) loading.hidden = true; }

  if (typeof WebAssembly !== 'object') {
    fail('This browser cannot run WebAssembly, which the game needs.');
    return;
  }

  // The build lists its files, their sizes and its version (files.json); without the list the
  // page still loads, with a bar that only knows what the server says.
  function siteFiles() {
    return fetch('files.json', { cache: 'no-cache' }).then(function (response) {
      return response.ok ? response.json() : { version: '', files: {} };
    }).catch(function () { return { version: '', files: {} }; });
  }

  function download(name, expected, progress) {
    return fetch(name).catch(function () {
      throw new Error(name + ' could not be loaded: no connection to the site.');
    }).then(function (response) {
      if (!response.ok) throw new Error(name + ' could not be loaded (HTTP ' + response.status + ').');
      var total = Number(response.headers.get('Content-Length')) || expected || 0;
      progress(0, total);
      if (!response.body || !response.body.getReader) {
        return response.arrayBuffer().then(function (b) { progress(b.byteLength, b.byteLength); return b; });
      }
      var reader = response.body.getReader();
      var parts = [];
      var got = 0;
      function next() {
        return reader.read().then(function (step) {
          if (step.done) {
            var all = new Uint8Array(got);
            var at = 0;
            parts.forEach(function (p) { all.set(p, at); at += p.length; });
            progress(got, got);
            return all.buffer;
          }
          parts.push(step.value);
          got += step.value.length;
          progress(got, Math.max(total, got));
          return next();
        });
      }
      return next();
    }).catch(function (e) {
      throw new Error(e.message.indexOf(name) === 0 ? e.message : name + ' could not be loaded: ' + e.message);
    });
  }

  function loadScript(src) {
    return new Promise(function (resolve, reject) {
      var script = document.createElement('script');
      script.src = src;
      script.async = false;
      script.onload = resolve;
      script.onerror = function () { reject(new Error(src + ' could not be loaded.')); };
      document.body.appendChild(script);
    });
  }

  function loadAll(list) {
    // A program without data files has no package to fetch; without the build's list the
    // page takes it that there is one.
    var hasData = !list.version || 'data.data' in list.files;
    var names = hasData ? ['data.data', program + '.wasm'] : [program + '.wasm'];
    var state = names.map(function (n) { return { got: 0, total: list.files[n] || 0 }; });
    function progress(i) {
      return function (got, total) {
        state[i] = { got: got, total: total };
        var sum = state.reduce(function (s, x) { return { got: s.got + x.got, total: s.total + x.total }; }, { got: 0, total: 0 });
        if (loadingBar && sum.total > 0) loadingBar.value = Math.min(1, sum.got / sum.total);
      };
    }
    return Promise.all(names.map(function (n, i) { return download(n, list.files[n], progress(i)); }))
      .then(function (buffers) {
        if (hasData) Module.getPreloadedPackage = function () { return buffers[0]; };
        Module.wasmBinary = buffers[buffers.length - 1];
        return loadScript('data.js');
      }).then(function () { return loadScript(program + '.js'); });
  }

  // Cached by the build's version: after one visit the site starts without the network, and a
  // new build's files replace the old at the next visit. Only over HTTPS or on localhost.
  // A page keeps its site offline when it names its service worker (data-offline). A visit
  // that started with an older version's files says when the new version is ready.
  function keepOffline(version) {
    var worker = body.dataset.offline;
    if (!worker || !version || !('serviceWorker' in navigator) || !window.isSecureContext) return;
    var running = navigator.serviceWorker.controller;
    var runningVersion = running ? new URL(running.scriptURL).searchParams.get('v') : null;
    if (running && runningVersion !== version) {
      navigator.serviceWorker.addEventListener('controllerchange', function () {
        var now = navigator.serviceWorker.controller;
        if (now && new URL(now.scriptURL).searchParams.get('v') === version) newVersionReady();
      });
    }
    navigator.serviceWorker.register(worker + '?v=' + encodeURIComponent(version)).catch(function (e) {
      console.warn('the site will not work offline:', e.message);
    });
  }

  function newVersionReady() {
    if (document.getElementById('new-version')) return;
    var line = document.createElement('div');
    line.id = 'new-version';
    line.appendChild(document.createTextNode('A new version is ready \u2014 '));
    var reload = document.createElement('button');
    reload.type = 'button';
    reload.textContent = 'reload';
    reload.addEventListener('click', function () { location.reload(); });
    line.appendChild(reload);
    message.appendChild(line);
  }

  // --- the clock -----------------------------------------------------------------------------
  // The program's time is the time the page has been visible: a hidden page's game stands still.
  var hiddenSince = document.hidden ? performance.now() : null;
  var hiddenTotal = 0;
  function clock() { return (hiddenSince !== null ? hiddenSince : performance.now()) - hiddenTotal; }
  document.addEventListener('visibilitychange', function () {
    var now = performance.now();
    if (document.hidden) {
      if (hiddenSince === null) hiddenSince = now;
      // A game left behind a hidden page comes back paused: its pause key, read the moment the
      // page is shown again, is part of the game as any key.
      if (playing && !testMode && pausedNote && pausedNote.hidden) tap('KeyP', 'p');
    } else if (hiddenSince !== null) {
      hiddenTotal += now - hiddenSince;
      hiddenSince = null;
      requestPaint();
    }
  });

  // --- the picture ---------------------------------------------------------------------------
  // The canvas is the 320 x 200 picture itself; the browser scales it to the 4:3 box without
  // smoothing. The machine says when display memory or the colours changed; the picture is then
  // drawn at once, or at the browser's next paint when one was drawn less than a retrace ago:
  // at most once a retrace, and not while the page is hidden. The canvas is opaque and drawn
  // outside the browser's frames (desynchronized): waiting for a frame of its own costs the
  // browser more than the drawing. Only the rows that differ from those drawn are drawn again.
  canvas.width = 320;
  canvas.height = 200;
  var screen = canvas.getContext('2d', { alpha: false, desynchronized: true });
  var image = screen.createImageData(320, 200);
  var pixels = new Uint32Array(image.data.buffer);
  var lookup = new Uint32Array(256);
  var display = { frame: 0, colours: 0, picture: false };
  var changed = false;
  var paintPending = false;
  // What the canvas holds: the colour numbers of its rows and the colours they were drawn in,
  // for the rows of a picture drawn since the last clearing.
  var drawnFrame = new Uint32Array(16000);
  var drawnLookup = new Uint32Array(256);
  var drawnAny = false;
  var lastPaint = -Infinity;
  var retraceMilliseconds = 1000 / 70.086;

  function clearPicture() {
    screen.fillStyle = '#000';
    screen.fillRect(0, 0, 320, 200);
    drawnAny = false;
  }
  clearPicture();
  // A canvas the browser had to take back is blank when it is given again: drawn whole.
  canvas.addEventListener('contextrestored', function () {
    drawnAny = false;
    changed = true;
    requestPaint();
  });

  // A watched replay's program goes, memory and all, the moment its run is over: the picture it
  // ends on is copied as it is shown, so that it stays.
  // A run that ends by leaving the program fades its picture out first: the picture it stays on
  // is the last one shown before a fade (the same pixels, the colours darker each time).
  var keepsCopy = !!(replay && replay.watching() && !replay.hidden());
  var copy = keepsCopy ? new Uint8Array(64000 + 768) : null;
  var steady = keepsCopy ? new Uint8Array(64000 + 768) : null;
  var copyBrightness = 0;
  function brightness(bytes) {
    var sum = 0;
    for (var i = 64000; i < 64000 + 768; i++) sum += bytes[i];
    return sum;
  }
  function show(frame, colours, picture) {
    display = page.display = { frame: frame, colours: colours, picture: picture };
    if (copy && picture && Module.HEAPU8) {
      var pixels = Module.HEAPU8.subarray(frame, frame + 64000);
      var samePixels = true;
      for (var i = 0; i < 64000 && samePixels; i++) samePixels = copy[i] === pixels[i];
      copy.set(pixels);
      copy.set(Module.HEAPU8.subarray(colours, colours + 768), 64000);
      var now = brightness(copy);
      if (!samePixels || now >= copyBrightness) steady.set(copy);
      copyBrightness = now;
      display.copy = copy;
    }
    changed = true;
    requestPaint();
  }

  function requestPaint() {
    if (paintPending || !changed || document.hidden) return;
    // A little early is still the next retrace's: the page's timers are not exact.
    if (performance.now() - lastPaint >= retraceMilliseconds - 1) {
      paint();
      return;
    }
    paintPending = true;
    requestAnimationFrame(paint);
  }

  function paint() {
    paintPending = false;
    if (!changed) return;
    changed = false;
    lastPaint = performance.now();
    if (display.picture && Module.HEAPU8) {
      var heap = display.copy || Module.HEAPU8;
      var f = display.copy ? 0 : display.frame, c = display.copy ? 64000 : display.colours;
      var recoloured = !drawnAny;
      for (var i = 0; i < 256; i++) {
        var r = heap[c + i * 3] & 63, g = heap[c + i * 3 + 1] & 63, b = heap[c + i * 3 + 2] & 63;
        lookup[i] = (0xff000000 | (((b << 2) | (b >> 4)) << 16) | (((g << 2) | (g >> 4)) << 8) | ((r << 2) | (r >> 4))) >>> 0;
        if (lookup[i] !== drawnLookup[i]) recoloured = true;
      }
      drawnLookup.set(lookup);
      // The frame four colour numbers a word (display memory starts on a whole word).
      var words = (f & 3) === 0 ? new Uint32Array(heap.buffer, f, 16000) : null;
      var band = -1;  // the first row of the rows drawn since the last row that needed nothing
      for (var y = 0; y <= 200; y++) {
        var differs = y < 200 && (recoloured || words === null);
        for (var k = y * 80, end = k + 80; y < 200 && !differs && k < end; k++) differs = words[k] !== drawnFrame[k];
        if (differs) {
          if (band < 0) band = y;
          for (var p = y * 320, last = p + 320; p < last; p++) pixels[p] = lookup[heap[f + p]];
          if (words !== null) drawnFrame.set(words.subarray(y * 80, y * 80 + 80), y * 80);
        } else if (band >= 0) {
          screen.putImageData(image, 0, 0, 0, band, 320, y - band);
          band = -1;
        }
      }
      drawnAny = words !== null;
    } else {
      clearPicture();
    }
    page.draws++;
  }

  // The largest 4:3 box that fits the stage, on whole device pixels. A page of one's own
  // without a stage sizes its canvas itself.
  var stage = document.getElementById('stage');
  var kWholeScaleKeeps = 0.875;
  function fitCanvas() {
    if (!stage) return;
    var ratio = window.devicePixelRatio || 1;
    var w = Math.min(stage.clientWidth, stage.clientHeight * 4 / 3) * ratio;
    // A whole number of screen pixels to a game pixel's width, as the window scales, where
    // that loses little of the box; sharp blocks of either width otherwise.
    var whole = Math.floor(w / 320);
    if (whole >= 1 && whole * 320 >= w * kWholeScaleKeeps) w = whole * 320;
    canvas.style.width = Math.floor(w) / ratio + 'px';
    canvas.style.height = Math.floor(w * 3 / 4) / ratio + 'px';
  }
  if (window.ResizeObserver && stage) new ResizeObserver(fitCanvas).observe(stage);
  window.addEventListener('resize', fitCanvas);
  fitCanvas();

  function toggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else if (document.documentElement.requestFullscreen) {
      document.documentElement.requestFullscreen().catch(function () {});
    }
    canvas.focus();
  }
  var fullscreenButton = document.getElementById('fullscreen');
  if (fullscreenButton) fullscreenButton.addEventListener('click', toggleFullscreen);

  // --- focus, keys for the page's controls, touch ---------------------------------------------
  canvas.focus();
  canvas.addEventListener('mousedown', function () { canvas.focus(); });
  document.querySelectorAll('#bar button').forEach(function (button) {
    button.addEventListener('click', function () { canvas.focus(); });
  });

  // Tab is always the page's; Enter and Space are a focused control's; every key is a text
  // field's, and a panel's that keeps its keys (data-own-keys).
  function keyForControl(code) {
    if (code === 'Tab') return true;
    var a = document.activeElement;
    // Whatever is typed into a text field is the field's, and a panel that keeps its own keys
    // (data-own-keys) has them: never keys of the game.
    if (a && (a.isContentEditable || a.matches('textarea, select, input:not([type=button]):not([type=checkbox]):not([type=radio])') ||
        a.closest('[data-own-keys]'))) return true;
    var control = a && a !== canvas && a !== body && a.matches('button, a, input, select, textarea');
    return !!control && (code === 'Enter' || code === 'NumpadEnter' || code === 'Space');
  }

  function tap(code, key) {
    window.dispatchEvent(new KeyboardEvent('keydown', { code: code, key: key, bubbles: true }));
    window.dispatchEvent(new KeyboardEvent('keyup', { code: code, key: key, bubbles: true }));
  }
  var touchScreen = 'ontouchstart' in window || navigator.maxTouchPoints > 0;
  if (touchScreen) {
    body.classList.add('touch');
    // A button acts when a single finger lifts on it: a pinch or a slide over the row presses nothing.
    var fingers = 0;
    var spoilt = false;
    document.querySelectorAll('.pad button').forEach(function (button) {
      button.addEventListener('pointerdown', function (e) {
        e.preventDefault();
        fingers++;
        if (fingers > 1) spoilt = true;
        button.setPointerCapture(e.pointerId);
        button.classList.add('down');
      });
      button.addEventListener('pointerup', function (e) {
        e.preventDefault();
        var r = button.getBoundingClientRect();
        var inside = e.clientX >= r.left && e.clientX <= r.right && e.clientY >= r.top && e.clientY <= r.bottom;
        if (inside && !spoilt) tap(button.dataset.code, button.dataset.key);
        button.classList.remove('down');
        fingers = Math.max(0, fingers - 1);
        if (fingers === 0) spoilt = false;
      });
      button.addEventListener('pointercancel', function () {
        button.classList.remove('down');
        fingers = Math.max(0, fingers - 1);
        if (fingers === 0) spoilt = false;
      });
      button.addEventListener('click', function (e) { e.preventDefault(); });
    });
    canvas.addEventListener('touchstart', function (e) {
      e.preventDefault();
      var rect = canvas.getBoundingClientRect();
      for (var i = 0; i < e.changedTouches.length; i++) {
        var left = e.changedTouches[i].clientX < rect.left + rect.width / 2;
        tap(left ? 'ArrowLeft' : 'ArrowRight', left ? 'ArrowLeft' : 'ArrowRight');
      }
    }, { passive: false });
  }
  // Keys the pads stand for still work from a keyboard, so that a keyboard user can press them too.
  document.querySelectorAll('.pad button').forEach(function (button) {
    button.addEventListener('keydown', function (e) {
      if (e.code !== 'Enter' && e.code !== 'Space') return;
      e.preventDefault();
      tap(button.dataset.code, button.dataset.key);
      canvas.focus();
    });
  });

  // --- How to play: shown on a first visit ----------------------------------------------------
  // Panels over or beside the picture (How to play, menus): {element, open(), close(), covers()}.
  var panels = page.panels = [];
  var help = document.getElementById('help');
  var helpButton = document.getElementById('help-button');
  function showHelp(shown) {
    help.hidden = !shown;
    if (helpButton) helpButton.setAttribute('aria-expanded', String(shown));
    fitCanvas();
  }
  if (help) {
    var seenKey = 'help-seen:' + location.pathname;
    // Without storage every visit is as good as the first.
    var seen = false;
    try {
      seen = localStorage.getItem(seenKey) === '1';
      localStorage.setItem(seenKey, '1');
    } catch (e) { /* no storage: shown, as on a first visit */ }
    showHelp(!seen && !testMode);
    if (helpButton) helpButton.addEventListener('click', function () { showHelp(help.hidden); });
    var helpClose = document.getElementById('help-close');
    if (helpClose) helpClose.addEventListener('click', function () { showHelp(false); canvas.focus(); });
    panels.push({
      element: help,
      open: function () { return !help.hidden; },
      close: function () { showHelp(false); },
      // On a short screen the panel lies over the picture.
      covers: function () { return !help.hidden && getComputedStyle(help).position === 'fixed'; },
    });
  }

  // A panel that lies over the picture takes the game's keys before the game does: the first
  // closes it (Escape too), so that no game goes on under it and Escape over it ends none. So
  // does Escape with the focus inside a panel. A panel beside the picture leaves them be.
  var swallowed = {};
  window.addEventListener('keydown', function (e) {
    var a = document.activeElement;
    var open = panels.filter(function (p) {
      return p.open() && (p.covers() || (e.code === 'Escape' && p.element && p.element.contains(a)));
    });
    if (open.length === 0) return;
    if (e.code !== 'Escape' && keyForControl(e.code)) return;
    open.forEach(function (p) { p.close(); });
    swallowed[e.code] = true;
    e.preventDefault();
    e.stopImmediatePropagation();
    // Focus inside a panel that closed goes back to the picture.
    a = document.activeElement;
    if (!a || a === body || a.offsetParent === null) canvas.focus();
  }, true);
  window.addEventListener('keyup', function (e) {
    if (!swallowed[e.code]) return;
    delete swallowed[e.code];
    e.preventDefault();
    e.stopImmediatePropagation();
  }, true);

  // --- the button row: what does not fit goes into a menu -------------------------------------
  // The row stays one line inside the page's width, and no taller than with its own buttons
  // alone, so that the picture keeps its size whatever buttons come: the buttons added to it
  // (after a game, by other scripts) go into "More" where they would not fit.
  var moreButton = document.createElement('button');
  moreButton.type = 'button';
  moreButton.id = 'more';
  moreButton.textContent = 'More';
  moreButton.hidden = true;
  moreButton.setAttribute('aria-haspopup', 'true');
  moreButton.setAttribute('aria-expanded', 'false');
  moreButton.setAttribute('aria-controls', 'more-menu');
  var moreMenu = document.createElement('div');
  moreMenu.id = 'more-menu';
  moreMenu.hidden = true;
  var barElement = document.getElementById('bar');
  if (buttonRow) {
    buttonRow.appendChild(moreButton);
    document.body.appendChild(moreMenu);
  }
  // The buttons a game's end brings (class game-button) are the menu's when need be; the
  // page's own stay in the row.
  function movable(button) {
    return button !== moreButton && button.classList.contains('game-button');
  }
  function openMore(open) {
    moreMenu.hidden = !open;
    moreButton.setAttribute('aria-expanded', String(open));
    if (open) {
      // Under the row where there is room for it (a phone held upright), else over the page
      // above the row.
      var row = buttonRow.getBoundingClientRect();
      var bar = barElement.getBoundingClientRect();
      moreMenu.style.top = moreMenu.style.bottom = '';
      if (window.innerHeight - row.bottom >= moreMenu.offsetHeight + 8) moreMenu.style.top = row.bottom + 4 + 'px';
      else moreMenu.style.bottom = Math.max(0, window.innerHeight - bar.top) + 'px';
      var first = moreMenu.querySelector('button:not([hidden])');
      if (first) first.focus();
    }
  }
  moreButton.addEventListener('click', function (e) {
    e.stopPropagation();
    openMore(moreMenu.hidden);
  });
  moreMenu.addEventListener('click', function (e) {
    if (e.target.closest('button')) openMore(false);
  });
  document.addEventListener('pointerdown', function (e) {
    if (!moreMenu.hidden && !moreMenu.contains(e.target) && e.target !== moreButton) openMore(false);
  });
  var fitting = false;
  function rowFits(baseHeight) {
    if (barElement.offsetHeight > baseHeight + 1) return false;
    if (buttonRow.scrollWidth > buttonRow.clientWidth + 1) return false;
    return document.documentElement.scrollWidth <= window.innerWidth;
  }
  function fitButtons() {
    if (!buttonRow || fitting) return;
    fitting = true;
    var all = Array.prototype.filter.call(buttonRow.children, movable).concat(Array.prototype.slice.call(moreMenu.children));
    var shown = all.filter(function (b) { return !b.hidden; });
    all.forEach(function (b) { moreMenu.appendChild(b); });
    moreButton.hidden = shown.length === 0;
    var baseHeight = barElement.offsetHeight;
    if (shown.length > 0) {
      moreButton.hidden = true;
      all.forEach(function (b) { buttonRow.insertBefore(b, moreButton); });
      if (!rowFits(baseHeight)) {
        all.forEach(function (b) { moreMenu.appendChild(b); });
        moreButton.hidden = false;
      }
    }
    if (moreButton.hidden) openMore(false);
    if (rowObserver) rowObserver.takeRecords();
    fitting = false;
  }
  var rowObserver = window.MutationObserver && buttonRow ? new MutationObserver(fitButtons) : null;
  if (rowObserver) {
    rowObserver.observe(buttonRow, { childList: true, subtree: true, attributes: true, attributeFilter: ['hidden'] });
    rowObserver.observe(moreMenu, { childList: true, subtree: true, attributes: true, attributeFilter: ['hidden'] });
  }
  window.addEventListener('resize', fitButtons);
  page.fitButtons = fitButtons;
  panels.push({
    element: moreMenu,
    open: function () { return !moreMenu.hidden; },
    close: function () { openMore(false); },
    covers: function () { return !moreMenu.hidden; },
  });

  // --- paused --------------------------------------------------------------------------------
  var pausedNote = document.getElementById('paused');
  function showPaused(paused) {
    if (pausedNote) pausedNote.hidden = !paused;
    if (playing) tell(paused ? 'Paused' : 'Playing');
  }

  // --- what a screen reader hears: the game's state, as it changes ----------------------------
  var stateLine = document.getElementById('state');
  function tell(text) { if (stateLine && stateLine.textContent !== text) stateLine.textContent = text; }
  page.tell = tell;

  // --- the record ----------------------------------------------------------------------------
  // Kept in the browser's IndexedDB, one entry per site folder and file. A save reads the stored
  // record in the same transaction and keeps the higher, so a tab with an older record never
  // writes over a better one set meanwhile in another tab; the other tabs hear of it at once.
  var recordNote = document.getElementById('record');
  var recordKey = location.pathname.replace(/[^/]*$/, '') + recordFile;
  var database = null;
  var storedBytes = null;   // the bytes last read from or written to storage
  // The record's game is stored beside the record and with it, in the same transaction.
  var gameFile = body.dataset.recordGame || '';
  var gameKey = location.pathname.replace(/[^/]*$/, '') + gameFile;
  var storedGame = null;
  var saves = Promise.resolve();
  var channel = null;

  function recordValue(bytes) {
    if (!bytes || bytes.length === 0) return 0;
    var v = bytes[0] | ((bytes.length > 1 ? bytes[1] : 0) << 8);
    return v >= 0x8000 ? v - 0x10000 : v;
  }

  function showRecord(bytes) {
    if (!recordNote || !recordFile) return;
    var n = recordValue(bytes);
    var text = (n === 1 ? recordNote.dataset.one : recordNote.dataset.many) || 'Record: {n}';
    recordNote.textContent = text.replace('{n}', String(n)) + (database ? '' : ' (not kept)');
    if (n !== toldRecord && toldRecord !== null) tell('A new record: ' + recordNote.textContent.replace(/^[^:]*: /, ''));
    toldRecord = n;
  }
  var toldRecord = null;

  function openDatabase() {
    return new Promise(function (resolve) {
      if (!recordFile || typeof indexedDB === 'undefined' || !window.indexedDB) return resolve(null);
      var request;
      try {
        request = indexedDB.open('records', 1);
      } catch (e) {
        return resolve(null);
      }
      request.onupgradeneeded = function () { request.result.createObjectStore('files'); };
      request.onsuccess = function () { resolve(request.result); };
      request.onerror = function (e) { e.preventDefault(); resolve(null); };
      request.onblocked = function () { resolve(null); };
    });
  }

  function readStored(key) {
    return new Promise(function (resolve) {
      var request;
      try {
        request = database.transaction('files').objectStore('files').get(key || recordKey);
      } catch (e) {
        return resolve(null);
      }
      request.onsuccess = function () { resolve(request.result ? new Uint8Array(request.result) : null); };
      request.onerror = function (e) { e.preventDefault(); resolve(null); };
    });
  }

  // The record this browser kept before the record had a store of its own.
  function readOlderStore() {
    if (!indexedDB.databases) return Promise.resolve(null);
    return indexedDB.databases().then(function (list) {
      if (!list.some(function (d) { return d.name === '/save'; })) return null;
      return new Promise(function (resolve) {
        var request = indexedDB.open('/save');
        request.onsuccess = function () {
          var db = request.result;
          if (!db.objectStoreNames.contains('FILE_DATA')) { db.close(); return resolve(null); }
          var get = db.transaction('FILE_DATA').objectStore('FILE_DATA').get('/save/' + recordFile);
          get.onsuccess = function () {
            db.close();
            resolve(get.result && get.result.contents ? new Uint8Array(get.result.contents) : null);
          };
          get.onerror = function (e) { e.preventDefault(); db.close(); resolve(null); };
        };
        request.onerror = function (e) { e.preventDefault(); resolve(null); };
      });
    }).catch(function () { return null; });
  }

  function fileBytes(name) {
    var path = '/game/' + (name || recordFile);
    try {
      return Module.FS.analyzePath(path).exists ? Module.FS.readFile(path) : null;
    } catch (e) {
      return null;
    }
  }

  function putFile(bytes, name) {
    try { Module.FS.writeFile('/game/' + (name || recordFile), bytes); } catch (e) { /* the game says what it cannot do */ }
  }

  // `stored`: read from storage, not just kept by the program here.
  function tellRecordGame(bytes, stored) {
    if (bytes) recordGameHooks.forEach(function (hook) { hook(bytes, stored); });
  }

  function sameBytes(a, b) {
    if (!a || !b || a.length !== b.length) return a === b;
    for (var i = 0; i < a.length; i++) if (a[i] !== b[i]) return false;
    return true;
  }

  // The program wrote its record file (or may have): keep it unless storage holds a higher one.
  // The program writes the record and then the record's game in one go, without giving the
  // browser its turn between them: both are read once it has, and stored together.
  var readingFiles = false;
  var flushPending = false;
  function recordWritten() {
    // Reading the files closes them too, which calls here again.
    if (!recordFile || readingFiles || flushPending) return;
    flushPending = true;
    Promise.resolve().then(function () {
      flushPending = false;
      storeFiles();
    });
  }

  function storeFiles() {
    readingFiles = true;
    var bytes, game;
    try {
      bytes = fileBytes();
      game = gameFile ? fileBytes(gameFile) : null;
    } finally {
      readingFiles = false;
    }
    if (!bytes || (sameBytes(bytes, storedBytes) && (!game || sameBytes(game, storedGame)))) return;
    bytes = new Uint8Array(bytes);
    if (game) game = new Uint8Array(game);
    showRecord(bytes);
    if (!database) {
      if (storageGone) storageLost(bytes);
      return;
    }
    storedBytes = bytes;
    if (game) storedGame = game;
    saves = saves.then(function () { return save(bytes, game); });
  }

  // Storage went (cleared, deleted, full): the record stands in this page's memory only.
  var storageGone = false;
  function storageLost(files) {
    storageGone = true;
    if (database) {
      try { database.close(); } catch (e) { /* closed already */ }
    }
    database = null;
    say('The record could not be kept in this browser: it stands only until this page is closed.');
    showRecord(files || fileBytes());
  }

  // The record's game is stored only with the record it set: when this save raises the stored
  // record (or the stored record has no game yet). A game that did not set the stored record
  // (another tab's record came meanwhile) never takes the place of the one that did.
  function save(bytes, game) {
    return new Promise(function (resolve) {
      var kept = bytes;
      var keptGame = false;
      var transaction;
      try {
        transaction = database.transaction('files', 'readwrite');
      } catch (e) {
        storageLost(bytes);
        return resolve();
      }
      var store = transaction.objectStore('files');
      var get = store.get(recordKey);
      var getGame = gameFile ? store.get(gameKey) : null;
      get.onsuccess = function () {
        var stored = get.result ? new Uint8Array(get.result) : null;
        if (stored && recordValue(stored) > recordValue(bytes)) {
          kept = stored;
          return;
        }
        var raised = !stored || recordValue(bytes) > recordValue(stored);
        if (raised || !sameBytes(stored, bytes)) store.put(bytes.buffer.slice(0), recordKey);
        if (game && getGame) {
          getGame.onsuccess = function () {
            if (!raised && getGame.result) return;
            store.put(game.buffer.slice(0), gameKey);
            keptGame = true;
          };
        }
      };
      transaction.oncomplete = function () {
        if (kept !== bytes) {
          // Another tab set a better record meanwhile: it stands, here too, with its game.
          storedBytes = kept;
          putFile(kept);
          if (getGame && getGame.result) {
            storedGame = new Uint8Array(getGame.result);
            putFile(storedGame, gameFile);
            tellRecordGame(storedGame, true);
          }
        } else {
          if (channel) channel.postMessage(recordKey);
          if (keptGame) {
            tellRecordGame(game, false);
          } else if (game && getGame && getGame.result) {
            // The stored record was set by another game: its game stands, here too.
            storedGame = new Uint8Array(getGame.result);
            if (!sameBytes(storedGame, game)) {
              putFile(storedGame, gameFile);
              tellRecordGame(storedGame, true);
            }
          }
        }
        showRecord(kept);
        resolve();
      };
      transaction.onerror = transaction.onabort = function (e) {
        if (e && e.preventDefault) e.preventDefault();
        storageLost(bytes);
        resolve();
      };
    });
  }

  // Another tab stored a record: a higher one is this tab's too.
  function heardOfRecord(key) {
    if (key !== recordKey || !database) return;
    saves = saves.then(readStored).then(function (stored) {
      var current = fileBytes();
      if (stored && recordValue(stored) > recordValue(current)) {
        storedBytes = stored;
        putFile(stored);
        showRecord(stored);
        if (!gameFile) return;
        return readStored(gameKey).then(function (game) {
          if (!game) return;
          storedGame = game;
          putFile(game, gameFile);
          tellRecordGame(game, true);
        });
      }
    });
  }

  function prepareRecord() {
    if (!recordFile) return Promise.resolve();
    return openDatabase().then(function (db) {
      database = db;
      // Site data cleared or the database deleted: this connection is of no more use.
      if (db) {
        db.onclose = db.onversionchange = function () {
          try { db.close(); } catch (e) { /* closed already */ }
          if (database === db) database = null;
          storageGone = true;
        };
      }
      if (!db) {
        showRecord(null);
        say((recordNote && recordNote.dataset.unkept) || 'This browser keeps nothing for this page: the record will not be kept.');
        return;
      }
      if (window.BroadcastChannel) {
        channel = new BroadcastChannel('records');
        channel.onmessage = function (e) { heardOfRecord(e.data); };
      }
      return readStored().then(function (stored) {
        return stored ? stored : readOlderStore();
      }).then(function (stored) {
        storedBytes = stored;
        showRecord(stored);
        return stored && gameFile ? readStored(gameKey) : null;
      }).then(function (game) {
        storedGame = game;
      });
    });
  }

  // The program's folder: the pictures from the preloaded data, the record from storage.
  function prepareFolder() {
    var FS = Module.FS;
    FS.mkdir('/game');
    FS.readdir('/data').forEach(function (name) {
      if (name !== '.' && name !== '..') FS.symlink('/data/' + name, '/game/' + name);
    });
    if (!recordFile) return;
    if (storedBytes) FS.writeFile('/game/' + recordFile, storedBytes);
    if (storedBytes && storedGame && gameFile) {
      FS.writeFile('/game/' + gameFile, storedGame);
      tellRecordGame(storedGame, true);
    }
    // However the program writes its record (in place, or a new file put in its place), it has
    // closed or renamed a file when it is done.
    ['close', 'rename'].forEach(function (name) {
      var original = FS[name];
      FS[name] = function () {
        var result = original.apply(this, arguments);
        recordWritten();
        return result;
      };
    });
  }

  // --- running -------------------------------------------------------------------------------
  function argumentsFor() {
    var args = body.dataset.args.split(' ');
    if (!testMode) {
      if (params.has('trace')) args.push('--trace', '/test/trace.jsonl');
    } else {
      var FS = Module.FS;
      args.unshift('--headless');
      args.push('--trace', '/test/trace.jsonl');
      if (params.has('keys')) {
        FS.writeFile('/test/keys.txt', params.get('keys'));
        args.push('--keys', '/test/keys.txt');
      }
      if (params.has('start-time')) args.push('--start-time', params.get('start-time'));
      if (params.has('max-retraces')) args.push('--max-retraces', params.get('max-retraces'));
      screenshotRetraces().forEach(function (n) { args.push('--screenshot', n + ':/test/shot-' + n + '.png'); });
      if (program !== 'giftrelay') args.splice(args.indexOf('--trace'), 2);
    }
    beforeRunHooks.forEach(function (hook) { args = hook(args, Module.FS) || args; });
    return replay && replay.active() ? replay.args(args, Module.FS) : args;
  }

  function screenshotRetraces() {
    var list = params.get('screenshots');
    return list ? list.split(',').filter(function (n) { return n !== ''; }) : [];
  }

  function readTrace() {
    var FS = Module.FS;
    if (!FS.analyzePath('/test/trace.jsonl').exists) return [];
    var lines = FS.readFile('/test/trace.jsonl', { encoding: 'utf8' }).split('\n');
    if (lines[lines.length - 1] === '') lines.pop();
    return lines;
  }

  function results(status) {
    var FS = Module.FS;
    var shots = {};
    screenshotRetraces().forEach(function (n) {
      var path = '/test/shot-' + n + '.png';
      if (!FS.analyzePath(path).exists) return;
      var bytes = FS.readFile(path);
      var text = '';
      for (var i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
      shots[n] = 'data:image/png;base64,' + btoa(text);
    });
    return { status: status, screenshots: shots, trace: readTrace() };
  }

  // A run ended. One that ended well starts again at its title, unless this is the test mode.
  function runEnded(status) {
    page.runs++;
    tell('The title');
    gamesThisRun = 0;
    playing = false;
    recordWritten();
    if (replay && replay.finished(status, Module.FS)) return false;
    var again = page.runAgain && status === 0;
    var trace = readTrace();
    runEndHooks.forEach(function (hook) { hook({ status: status, trace: trace }); });
    if (again) {
      saves.then(function () {
        window.giftRelay = { status: status, screenshots: {}, trace: trace, runs: page.runs };
        if (replay) replay.publish();
      });
      if (params.has('trace')) Module.FS.writeFile('/test/trace.jsonl', '');
    }
    return again;
  }

  function finished(status) {
    saves.then(function () {
      if (replay && replay.finished(status, Module.FS)) return;
      if (testMode) {
        window.giftRelay = results(status);
        return;
      }
      window.giftRelay = { status: status, screenshots: {}, trace: readTrace(), runs: page.runs };
      if (replay) replay.publish();
      if (message.childElementCount === 0) say('The program stopped with status ' + status + '.');
    });
  }

  window.Module = {
    noInitialRun: true,
    print: function (line) { console.log(line); },
    printErr: function (line) {
      // How to ask the program for help is no help on a page.
      if (/^Try '.*--help'/.test(line)) return;
      // The program's folder is the page's own business: a message names the file only.
      line = line.replace(/ in \/game(?=[ :,.)]|$)/g, '').replace(/\/game\//g, '');
      // A link's keys are the page's file to the program; to a visitor they are the link's.
      line = line.replace(/\/test\/replay\.keys:\d+: /g, 'the replay link: ').replace(/\/test\/replay\.keys/g, 'the replay link');
      // A hidden frame's run (a replay's first pass, a check) hands its lines to the page.
      if (!(replay && replay.hidden())) console.warn(line);
      say(line);
    },
    preRun: [function () { if (replay) replay.preRun(Module, say); }],
    onRuntimeInitialized: function () {
      Module.FS.mkdir('/test');
      prepareFolder();
      hideLoading();
      Module.callMain(argumentsFor());
    },
    onExit: finished,
    onAbort: function (what) {
      say('The program failed: ' + what);
      window.giftRelay = { status: 1, screenshots: {}, trace: [] };
    },
    show: show,
    clock: clock,
    keyForControl: keyForControl,
    toggleFullscreen: toggleFullscreen,
    showPaused: showPaused,
    runAgain: runEnded,
    // The game that just ended started at the last game start before it.
    gameStarts: function (retrace, playersGame) {
      lastGameStart = retrace;
      playing = playersGame;
      tell(playersGame ? 'Playing' : 'Demo');
    },
    // The game says how it stands (the menu, the gifts delivered, its map); the map that ends a
    // game says it as the game's end.
    announce: function (words) {
      tell((gameOver ? 'Game over: ' : '') + words);
      gameOver = false;
    },
    gameEnded: function (recording) {
      playing = false;
      gameOver = true;
      tell('Game over: the map of the gifts delivered');
      gamesThisRun++;
      gameEndHooks.forEach(function (hook) { hook(recording, lastGameStart, gamesThisRun); });
    },
    readTrace: function () { return readTrace(); },
  };
  var Module = window.Module;
  var lastGameStart = 0;
  var gamesThisRun = 0;   // the player's games of this run of the program, ended so far
  var playing = false;    // a game of the player's is under way
  var gameOver = false;   // a game of the player's has just ended; its map is not yet told

  Promise.all([siteFiles(), prepareRecord()]).then(function (got) {
    var list = got[0];
    return loadAll(list).then(function () { keepOffline(list.version); });
  }).catch(function (e) { fail(e.message); });
})();

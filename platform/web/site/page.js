// The page around the program: storage for the record, the canvas the machine draws on, the
// test mode's results, touch buttons and messages. The program runs from /game (the game) or
// /data (the library demo), whose pictures are the preloaded data.
(function () {
  'use strict';
  var body = document.body;
  var program = body.dataset.program;
  var params = new URLSearchParams(location.search);
  var testOptions = ['keys', 'start-time', 'screenshots', 'max-retraces'];
  var testMode = testOptions.some(function (name) { return params.has(name); });
  var canvas = document.getElementById('screen');
  var message = document.getElementById('message');
  var again = document.getElementById('again');
  var shown = 0;
  // Replays (replay.js), when the page has them.
  var replay = window.giftRelayReplayHooks || null;

  function say(line) {
    var div = document.createElement('div');
    div.textContent = line;
    message.appendChild(div);
    shown++;
  }

  if (typeof WebAssembly !== 'object') {
    say('This browser cannot run WebAssembly, which the game needs.');
    window.giftRelay = { status: 1, screenshots: {}, trace: [] };
    return;
  }

  // --- the picture ---------------------------------------------------------------------------
  var source = document.createElement('canvas');
  source.width = 320;
  source.height = 200;
  var stage = document.createElement('canvas');
  var screen = canvas.getContext('2d');

  function fitCanvas() {
    var ratio = window.devicePixelRatio || 1;
    var w = Math.max(1, Math.round(canvas.clientWidth * ratio));
    var h = Math.max(1, Math.round(canvas.clientHeight * ratio));
    if (canvas.width !== w || canvas.height !== h) {
      canvas.width = w;
      canvas.height = h;
    }
  }
  window.addEventListener('resize', fitCanvas);
  fitCanvas();

  function present(pixels, stageW, stageH, x, y, w, h) {
    screen.fillStyle = '#000';
    screen.fillRect(0, 0, canvas.width, canvas.height);
    if (!pixels) return;
    source.getContext('2d').putImageData(new ImageData(new Uint8ClampedArray(pixels), 320, 200), 0, 0);
    var from = source;
    if (stageW > 0) {
      // Whole multiples by nearest neighbour first, so only the last step is filtered.
      if (stage.width !== stageW || stage.height !== stageH) {
        stage.width = stageW;
        stage.height = stageH;
      }
      var s = stage.getContext('2d');
      s.imageSmoothingEnabled = false;
      s.drawImage(source, 0, 0, stageW, stageH);
      from = stage;
    }
    screen.imageSmoothingEnabled = stageW > 0;
    screen.drawImage(from, x, y, w, h);
  }

  function toggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else if (document.documentElement.requestFullscreen) {
      document.documentElement.requestFullscreen().catch(function () {});
    }
    canvas.focus();
  }
  document.getElementById('fullscreen').addEventListener('click', toggleFullscreen);
  document.addEventListener('fullscreenchange', fitCanvas);

  // --- focus, touch ----------------------------------------------------------------------------
  canvas.focus();
  canvas.addEventListener('mousedown', function () { canvas.focus(); });

  function tap(code, key) {
    window.dispatchEvent(new KeyboardEvent('keydown', { code: code, key: key, bubbles: true }));
    window.dispatchEvent(new KeyboardEvent('keyup', { code: code, key: key, bubbles: true }));
  }
  var touch = document.getElementById('touch');
  if (touch && ('ontouchstart' in window || navigator.maxTouchPoints > 0)) {
    touch.hidden = false;
    touch.querySelectorAll('button').forEach(function (button) {
      button.addEventListener('pointerdown', function (e) {
        e.preventDefault();
        tap(button.dataset.code, button.dataset.key);
      });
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
  again.addEventListener('click', function () { location.reload(); });

  // --- the record's storage ----------------------------------------------------------------------
  var storage = false;
  var syncs = Promise.resolve();
  function syncRecord() {
    syncs = syncs.then(function () {
      return new Promise(function (done) {
        Module.FS.syncfs(false, function (err) {
          if (err) console.warn('record not stored:', err);
          done();
        });
      });
    });
  }

  function mountStorage() {
    var FS = Module.FS;
    FS.mkdir('/save');
    if (typeof indexedDB === 'undefined' || !window.indexedDB) return;
    try {
      FS.mount(Module.IDBFS, {}, '/save');
    } catch (e) {
      return;
    }
    Module.addRunDependency('record');
    FS.syncfs(true, function (err) {
      storage = !err;
      Module.removeRunDependency('record');
    });
  }

  // The program's folder: the pictures from the preloaded data, the record from storage.
  function prepareFolder() {
    var FS = Module.FS;
    FS.mkdir('/game');
    FS.readdir('/data').forEach(function (name) {
      if (name !== '.' && name !== '..') FS.symlink('/data/' + name, '/game/' + name);
    });
    if (storage) {
      if (!FS.analyzePath('/save/enkka.dat').exists) FS.writeFile('/save/enkka.dat', new Uint8Array(0));
      FS.symlink('/save/enkka.dat', '/game/enkka.dat');
      var write = FS.write;
      FS.write = function (stream) {
        var n = write.apply(this, arguments);
        if (stream.path && stream.path.indexOf('/save/') === 0) syncRecord();
        return n;
      };
    } else {
      // Without storage the folder cannot take a record file, and the game says so itself.
      FS.chmod('/game', 0o555);
    }
  }

  // --- running ---------------------------------------------------------------------------------
  function argumentsFor() {
    var args = body.dataset.args.split(' ');
    if (!testMode) {
      if (params.has('trace')) args.push('--trace', '/test/trace.jsonl');
      return replay && replay.active() ? replay.args(args, Module.FS) : args;
    }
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
    return args;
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

  function finished(status) {
    syncs.then(function () {
      if (replay && replay.finished(status, Module.FS)) return;
      if (testMode) {
        window.giftRelay = results(status);
        return;
      }
      window.giftRelay = { status: status, screenshots: {}, trace: readTrace() };
      if (replay) replay.publish();
      if (status === 0) {
        again.hidden = false;
        again.focus();
      } else if (shown === 0) {
        say('The program stopped with status ' + status + '.');
      }
    });
  }

  window.Module = {
    noInitialRun: true,
    print: function (line) { console.log(line); },
    printErr: function (line) { console.warn(line); say(line); },
    preRun: [mountStorage, function () { if (replay) replay.preRun(Module, say); }],
    onRuntimeInitialized: function () {
      Module.FS.mkdir('/test');
      prepareFolder();
      Module.callMain(argumentsFor());
    },
    onExit: finished,
    onAbort: function (what) { say('The program failed: ' + what); window.giftRelay = { status: 1, screenshots: {}, trace: [] }; },
    present: present,
    canvasSize: function () { fitCanvas(); return [canvas.width, canvas.height]; },
    toggleFullscreen: toggleFullscreen,
    readTrace: function () { return readTrace(); },
  };
  var Module = window.Module;

  ['data.js', program + '.js'].forEach(function (src) {
    var script = document.createElement('script');
    script.src = src;
    script.async = false;
    document.body.appendChild(script);
  });
})();

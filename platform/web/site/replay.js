// Replays in the page: index.html#replay=CODE. The code is read here (the same encoding as
// `giftrelay --share`: a version character, then base64url of a zlib stream), the recording is
// first run on the headless machine in a hidden frame, as fast as the page allows, to say what
// it will show; then this page plays it at real speed from the first game, with its controls.
// A code that cannot be read is one line on the page, and the visit goes on to the menu.
//
// page.js calls the hooks below: preRun (before the program starts), active and args (the
// program's arguments), finished (the program ended) and publish (after the page's own
// results are set). Everything else of replays lives here.
(function () {
  'use strict';
  var params = new URLSearchParams(location.search);
  // A run in a hidden frame: the first pass (what the replay will show), or the GIF's.
  var gifPass = params.has('replay-gif');
  var firstPass = params.has('replay-pass') || gifPass;
  var found = /#replay=([^&]*)/.exec(location.hash);
  // index.html#replay-record: the record's game the page keeps, watched as
  // `giftrelay --replay-record` watches it (checked against the record, from the game that set it).
  var recordGame = !found && /^#replay-record$/.test(location.hash);
  var kRecordGame = {};  // `recording` for the record's game: the program reads it itself
  // A hidden frame's check of the record's game, before the page offers it.
  var recordCheck = params.has('record-check');
  // Where a replay opens (the retrace its game starts at), as the page that made the frame chose.
  var opensAtGiven = Number(params.get('opens-at')) || 0;
  // Which of the player's games of the run that is (from 1), for the GIF's stretch.
  var gameGiven = Number(params.get('game')) || 0;
  var recording = null;
  var summary = null;  // window.giftRelay.replay: {status, delivered, level, retraces}
  var told = null;     // what the first pass told, with where the part shown starts
  var pace = 1, paused = false;

  // --- reading a code -------------------------------------------------------------------------
  var keyTable = ['Quit', 'Esc', 'Enter', 'Space', 'Tab', 'Backspace', 'Up', 'Down', 'Left', 'Right', 'Home', 'End',
    'PgUp', 'PgDn', 'Ins', 'Del'];
  for (var f = 1; f <= 10; f++) keyTable.push('F' + f);
  '1!2@3#4$5%6^7&8*9(0)-_=+qQwWeErRtTyYuUiIoOpP[{]}aAsSdDfFgGhHjJkKlL;:\'"`~\\|zZxXcCvVbBnNmM,<.>/?'
    .split('').forEach(function (c) { keyTable.push(c); });

  function fail(why) { throw new Error('The replay link ' + why + '.'); }

  function fromBase64Url(text) {
    var alphabet = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_';
    var bytes = [], bits = 0, count = 0;
    for (var i = 0; i < text.length; i++) {
      var v = alphabet.indexOf(text[i]);
      if (v < 0) fail('is malformed (not base64url)');
      bits = (bits << 6) | v;
      count += 6;
      if (count >= 8) {
        count -= 8;
        bytes.push((bits >> count) & 255);
      }
      bits &= (1 << count) - 1;
    }
    if (text.length % 4 === 1 || bits !== 0) fail('is cut or damaged');
    return new Uint8Array(bytes);
  }

  function inflate(bytes) {
    if (typeof DecompressionStream === 'undefined') return Promise.reject(new Error('This browser cannot unpack replay links.'));
    var stream = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('deflate'));
    return new Response(stream).arrayBuffer().then(function (buffer) {
      if (buffer.byteLength > (8 << 20)) fail('is cut or damaged');
      return new Uint8Array(buffer);
    }, function () { fail('is cut or damaged'); });
  }

  function two(n) { return (n < 10 ? '0' : '') + n; }

  function recordingOf(bytes) {
    var at = 0;
    function varint() {
      var v = 0, scale = 1;
      for (var shift = 0; shift < 64; shift += 7) {
        if (at >= bytes.length) fail('is cut or damaged');
        var byte = bytes[at++];
        v += (byte & 127) * scale;
        scale *= 128;
        if ((byte & 128) === 0) return v;
      }
      fail('is cut or damaged');
    }
    var hundredths = varint(), record = varint(), count = varint();
    if (hundredths >= 8640000) fail('has a start time past midnight');
    if (record > 65536) fail('has a record out of range');
    if (count > bytes.length) fail('is cut or damaged');
    var h = Math.floor(hundredths / 360000), m = Math.floor(hundredths / 6000) % 60;
    var s = Math.floor(hundredths / 100) % 60, c = hundredths % 100;
    var text = '# giftrelay-recording 1\n# start-time ' + two(h) + ':' + two(m) + ':' + two(s) + '.' + two(c) + '\n';
    if (record !== 0) text += '# record ' + (record - 32769) + '\n';
    var retrace = 0;
    for (var i = 0; i < count; i++) {
      var v = varint(), index = v % 128;
      if (index >= keyTable.length) fail('names a key this build does not know');
      retrace += Math.floor(v / 128);
      if (retrace > 1e12) fail('runs past the longest run');
      text += retrace + ' ' + keyTable[index] + '\n';
    }
    if (at !== bytes.length) fail('has bytes after its keys');
    return text;
  }

  function decode(code) {
    return Promise.resolve().then(function () {
      if (code === '') fail('is empty');
      // A code starts with its version, a digit: anything else is no code of any version.
      if (!/^[0-9]/.test(code)) throw new Error('This is not a replay link.');
      if (code[0] !== '1') fail("is of version '" + code[0] + "', which this build does not know (it plays version 1)");
      return inflate(fromBase64Url(code.substring(1)));
    }).then(recordingOf);
  }

  // --- making a code: what `giftrelay --share` makes ------------------------------------------
  function toBase64Url(bytes) {
    var text = '';
    for (var i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(text).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
  }

  function deflate(bytes) {
    if (typeof CompressionStream === 'undefined') return Promise.reject(new Error('This browser cannot make replay links.'));
    var stream = new Blob([bytes]).stream().pipeThrough(new CompressionStream('deflate'));
    return new Response(stream).arrayBuffer().then(function (buffer) { return new Uint8Array(buffer); });
  }

  // A recording's text (as the machine keeps it) as a code; a line it cannot say is an error.
  function encode(text) {
    return Promise.resolve().then(function () {
      var hundredths = 12 * 3600 * 100, record = 0, keys = [];
      text.split('\n').forEach(function (line) {
        var m;
        if ((m = /^# start-time (\d\d):(\d\d):(\d\d)\.(\d\d)$/.exec(line))) {
          hundredths = ((Number(m[1]) * 60 + Number(m[2])) * 60 + Number(m[3])) * 100 + Number(m[4]);
        } else if ((m = /^# record (-?\d+)$/.exec(line))) {
          record = Number(m[1]) + 32769;
        } else if (line !== '' && line[0] !== '#') {
          m = /^(\d+) (.+)$/.exec(line);
          var index = m ? keyTable.indexOf(m[2]) : -1;
          if (index < 0) throw new Error('The game cannot be shared: its recording says "' + line + '".');
          keys.push([Number(m[1]), index]);
        }
      });
      var bytes = [];
      function varint(v) {
        while (v >= 128) {
          bytes.push((v % 128) | 128);
          v = Math.floor(v / 128);
        }
        bytes.push(v);
      }
      varint(hundredths);
      varint(record);
      varint(keys.length);
      var retrace = 0;
      keys.forEach(function (key) {
        varint((key[0] - retrace) * 128 + key[1]);
        retrace = key[0];
      });
      return deflate(new Uint8Array(bytes));
    }).then(function (packed) { return '1' + toBase64Url(packed); });
  }

  // --- runs in a hidden frame --------------------------------------------------------------------
  // The replay a fragment names (#replay=CODE, #replay-record) run on the headless machine in a
  // hidden frame (`mode`: replay-pass, replay-gif or record-check), as fast as the page allows;
  // what it posts back under `key`.
  // `progress(retrace)` hears how far the run has come; `cancel` (when given) is set to a
  // function that ends the run at once, which then gives {cancelled: true}.
  function runHidden(mode, hash, key, progress, cancel) {
    return new Promise(function (done) {
      var frame = document.createElement('iframe');
      frame.hidden = true;
      frame.setAttribute('aria-hidden', 'true');
      frame.src = 'index.html?' + mode + hash;
      function end(result) {
        window.removeEventListener('message', heard);
        frame.remove();
        done(result);
      }
      function heard(e) {
        if (e.source !== frame.contentWindow || !e.data) return;
        if (e.data.giftRelayProgress !== undefined && progress) progress(e.data.giftRelayProgress);
        if (e.data[key]) end(e.data[key]);
      }
      window.addEventListener('message', heard);
      if (cancel) cancel.now = function () { end({ cancelled: true }); };
      document.body.appendChild(frame);
    });
  }

  // The last retrace a recording names: where its run ends.
  function lastRetrace(text) {
    var m = /(\d+) [^\n]*\n?$/.exec(text);
    return m ? Number(m[1]) : 0;
  }

  // The first pass, with its progress on the loading bar and Escape to cancel it.
  function runFirstPass(text) {
    var loading = document.getElementById('loading');
    var bar = document.getElementById('loading-bar');
    var note = document.createElement('p');
    note.id = 'replay-progress';
    note.textContent = 'Reading the replay\u2026 (Esc cancels)';
    if (loading) loading.appendChild(note);
    var end = lastRetrace(text);
    var cancel = {};
    function onKey(e) {
      if (e.code !== 'Escape' || !cancel.now) return;
      e.preventDefault();
      e.stopImmediatePropagation();
      cancel.now();
    }
    window.addEventListener('keydown', onKey, true);
    return runHidden('replay-pass', location.hash, 'giftRelayReplay', function (retrace) {
      var part = end > 0 ? Math.min(1, retrace / end) : 0;
      if (bar) bar.value = part;
      note.textContent = 'Reading the replay: ' + Math.floor(part * 100) + ' % (Esc cancels)';
    }, cancel).then(function (result) {
      window.removeEventListener('keydown', onKey, true);
      note.remove();
      return result;
    });
  }

  // --- the GIF ------------------------------------------------------------------------------------
  // In the GIF's frame, the program's --gif writes through these with gifenc (see the README's
  // "Replays" for why that encoder): the frames the native giflib writer is given, each placed
  // over the whole picture, in the game's own colours, never reduced.
  function gifEncoderFor(GIFEncoder, Module) {
    var encoder = null, path = '';
    function palette(colours) {
      var list = [];
      for (var i = 0; i < 256; i++) list.push([colours[i * 3], colours[i * 3 + 1], colours[i * 3 + 2]]);
      return list;
    }
    Module.gifOpen = function (to) {
      encoder = GIFEncoder();
      path = to;
      return true;
    };
    Module.gifFrame = function (f) {
      // gifenc takes the delay in milliseconds and writes it in hundredths, rounded.
      encoder.writeFrame(f.indices, f.width, f.height, {
        palette: f.colours ? palette(f.colours) : null,
        delay: f.delay * 10,
        transparent: f.transparent >= 0,
        transparentIndex: Math.max(0, f.transparent),
        dispose: 1,  // each frame is drawn over the one before
        repeat: 0,   // looping for ever
      });
    };
    Module.gifClose = function (comment) {
      if (!encoder) return false;
      // The first frame's retrace, noted as the native writer notes it.
      var stream = encoder.stream;
      stream.writeBytes([0x21, 0xfe, comment.length]);
      for (var i = 0; i < comment.length; i++) stream.writeByte(comment.charCodeAt(i) & 127);
      stream.writeByte(0);
      encoder.finish();
      Module.FS.writeFile(path, encoder.bytes());
      encoder = null;
      return true;
    };
  }

  // The GIF of the replay a fragment names, made on the headless machine: {status, bytes}.
  // `hash` is #replay=CODE or #replay-record, with the game the GIF holds before it
  // (opens-at=RETRACE&game=N#replay=CODE: where the game starts, and which of the player's
  // games of the run it is) when the page chose one.
  function makeGif(hash) {
    var at = /^(opens-at=\d+&game=\d+)(#.*)$/.exec(hash);
    return at ? runHidden('replay-gif&' + at[1], at[2], 'giftRelayGif') : runHidden('replay-gif', hash, 'giftRelayGif');
  }

  // A button that makes the GIF of the replay `hash()` names and hands it to the browser as a
  // download.
  function gifButton(label, hash, say) {
    var b = document.createElement('button');
    b.type = 'button';
    b.textContent = label;
    b.addEventListener('click', function () {
      var of = hash();
      if (!of) return;
      b.disabled = true;
      b.textContent = 'Making the GIF\u2026';
      makeGif(of).then(function (made) {
        b.disabled = false;
        b.textContent = label;
        if (made.status !== 0 || !made.bytes) {
          say('The GIF could not be made (status ' + made.status + ').');
          return;
        }
        var url = URL.createObjectURL(new Blob([made.bytes], { type: 'image/gif' }));
        var a = document.createElement('a');
        a.href = url;
        a.download = 'giftrelay-replay.gif';
        document.body.appendChild(a);
        a.click();
        a.remove();
        setTimeout(function () { URL.revokeObjectURL(url); }, 60000);
      });
    });
    return b;
  }

  // What the replay will show: its time is that of the part it shows, from the first game's
  // first frame to the end.
  function describe(result) {
    var seconds = Math.round((result.retraces - (result.opensAt || result.shownFrom || 0)) / 70.086);
    var time = seconds >= 60 ? Math.floor(seconds / 60) + ' min ' + (seconds % 60) + ' s' : seconds + ' s';
    return result.delivered + (result.delivered === 1 ? ' gift' : ' gifts') + ' delivered, level ' + result.level + ', ' + time;
  }

  // --- the controls while it plays ------------------------------------------------------------
  // Space pauses and plays, 1, 2, 4 and 8 set the speed, as in the window's replay.
  var controls = null;
  function showControls(say) {
    var bar = document.getElementById('bar');
    var box = document.createElement('div');
    box.id = 'replay-controls';
    function button(label, act) {
      var b = document.createElement('button');
      b.textContent = label;
      b.addEventListener('click', function () { act(b); document.getElementById('screen').focus(); });
      box.appendChild(b);
      return b;
    }
    var play = button('Pause', function () { setPaused(!paused); });
    play.id = 'replay-play';
    function setPaused(now) {
      paused = now;
      play.textContent = paused ? 'Play' : 'Pause';
    }
    var speeds = [1, 2, 4, 8].map(function (speed) {
      var b = button(speed + '\u00d7', function () { setPace(speed); });
      b.className = 'speed';
      b.dataset.speed = speed;
      b.setAttribute('aria-pressed', String(speed === 1));
      return b;
    });
    function setPace(speed) {
      pace = speed;
      speeds.forEach(function (o) { o.setAttribute('aria-pressed', String(Number(o.dataset.speed) === speed)); });
    }
    var over = document.createElement('span');
    over.id = 'replay-over';
    over.textContent = 'Replay over \u2014';
    over.hidden = true;
    box.appendChild(over);
    button('Restart', function () { location.reload(); }).id = 'replay-restart';
    var gif = gifButton('Download GIF', function () { return gifHash(); }, say);
    gif.id = 'replay-gif';
    box.appendChild(gif);
    button('Play yourself', function () { location.href = location.pathname; }).id = 'replay-yourself';
    bar.insertBefore(box, bar.firstChild);
    // The replay takes no keys of the game: the game's touch buttons and the hint give way to
    // these controls.
    document.body.classList.add('replaying');
    say('Replay: ' + describe(told));
    if (window.giftRelayPage) window.giftRelayPage.tell('Replay: ' + describe(told));
    window.addEventListener('keydown', function (e) {
      if (e.ctrlKey || e.altKey || e.metaKey || e.repeat || !over.hidden) return;
      var a = document.activeElement;
      if (a && a !== document.body && a.id !== 'screen' && a.matches('button, a, input, select, textarea')) return;
      var speed = { Digit1: 1, Digit2: 2, Digit4: 4, Digit8: 8, Numpad1: 1, Numpad2: 2, Numpad4: 4, Numpad8: 8 }[e.code];
      if (e.code === 'Space') setPaused(!paused);
      else if (speed) setPace(speed);
      else return;
      e.preventDefault();
    });
    controls = {
      // The run ended: its last picture stays, with what can be done next.
      over: function () {
        play.hidden = true;
        speeds.forEach(function (b) { b.hidden = true; });
        over.hidden = false;
        if (window.giftRelayPage) window.giftRelayPage.tell('Replay over');
      },
    };
  }

  // The GIF of what this page replays, from where it opens.
  function gifHash() {
    return (told && told.opensAt ? 'opens-at=' + told.opensAt + '&game=' + told.game : '') + location.hash;
  }

  function publish() {
    window.giftRelay = window.giftRelay || {};
    window.giftRelay.replay = summary;
  }

  // --- the hooks page.js calls ------------------------------------------------------------------
  var passDone = false;
  var ended = false;      // a watched replay has come to its end
  var gameStarts = [];    // the first pass: the retrace each game of the run starts at
  // The last game the player played in a run (not a demo), from where it starts (`starts`: the
  // retraces the games start at) to its last frame, and which of the player's games it is:
  // {start, end, number}; null without one.
  function openedGame(lines, starts) {
    var played = [];
    starts.forEach(function (start) {
      var at = 0;
      while (at < lines.length && lines[at].retrace < start) at++;
      while (at < lines.length && lines[at].state !== 'PlayFrame') at++;
      if (at === lines.length || lines[at].demo !== 0) return;
      var end = at;
      while (end + 1 < lines.length && lines[end + 1].state === 'PlayFrame') end++;
      played.push({ start: start, end: lines[end] });
    });
    if (played.length === 0) return null;
    var last = played[played.length - 1];
    last.number = played.length;
    return last;
  }
  var shownFrom = 0;  // the first pass: the retrace the part a replay shows starts at
  // What the page said in a hidden frame: the program's lines.
  function saidHere() {
    return Array.prototype.map.call(document.querySelectorAll('#message div'), function (d) { return d.textContent; });
  }
  window.giftRelayReplayHooks = {
    active: function () { return recording !== null || recordCheck; },
    preRun: function (Module, say) {
      if (!found && !recordGame) return;
      Module.replayPace = function () { return paused ? 0 : pace; };
      Module.addRunDependency('replay');
      // The record's game is the program's own to read and check, from the folder the page
      // keeps with the record.
      (found ? decode(found[1]) : Promise.resolve(kRecordGame)).then(function (text) {
        recording = text;
        if (opensAtGiven) Module.replayShowsFrom = opensAtGiven;
        if (gifPass) {
          return import('./gifenc.esm.js').then(function (gifenc) { gifEncoderFor(gifenc.GIFEncoder, Module); });
        }
        if (firstPass) {
          Module.showsFrom = function (retrace) { shownFrom = retrace; };
          Module.gameStarts = function (retrace) {
            // A record's game is checked in a run of its own first: its games start anew.
            if (gameStarts.length && retrace <= gameStarts[gameStarts.length - 1]) gameStarts = [];
            gameStarts.push(retrace);
          };
          var lastSent = 0;
          Module.runProgress = function (retrace) {
            var now = performance.now();
            if (now - lastSent < 100) return;
            lastSent = now;
            parent.postMessage({ giftRelayProgress: retrace }, '*');
          };
          return;
        }
        var page = window.giftRelayPage;
        var text = recording === kRecordGame ? (page && page.recordGameText && page.recordGameText()) || '' : recording;
        return runFirstPass(text).then(function (result) {
          if (result.cancelled) {
            say('The replay was cancelled.');
            summary = { status: 2, delivered: 0, level: 0, retraces: 0 };
            publish();
            recording = null;
            return;
          }
          told = result;
          // Watched, it opens at the game the pass found: the last the player played in it.
          if (result.opensAt) Module.replayShowsFrom = result.opensAt;
          summary = { status: result.status, delivered: result.delivered, level: result.level, retraces: result.retraces };
          publish();
          if (result.status !== 0) {
            if (result.said && result.said.length) result.said.forEach(say);
            else say('This replay could not be played (status ' + result.status + ').');
            recording = null;
            return;
          }
          showControls(say);
        });
      }).catch(function (e) {
        recording = null;
        if (gifPass) {
          parent.postMessage({ giftRelayGif: { status: 2, bytes: null } }, '*');
        } else if (firstPass) {
          parent.postMessage({ giftRelayReplay: { status: 2, delivered: 0, level: 0, retraces: 0 } }, '*');
        } else {
          say(e.message);
          summary = { status: 2, delivered: 0, level: 0, retraces: 0 };
          publish();
        }
      }).then(function () { Module.removeRunDependency('replay'); });
    },
    args: function (args, FS) {
      // The program's own check, and nothing run after it.
      if (recordCheck) return ['--headless', '-C', '/game', '--replay-record', '--max-retraces', '1'];
      if (recording === null) return args;
      var replaying = ['--replay-record'];
      if (recording !== kRecordGame) {
        FS.writeFile('/test/replay.keys', recording);
        replaying = ['--replay', '/test/replay.keys'];
      }
      // The game the page chose, from its start to the close of its map.
      var stretch = gameGiven ? ['--gif-from', 'game ' + gameGiven, '--gif-to', 'game ' + gameGiven] : [];
      if (gifPass) return ['--headless', '-C', '/game'].concat(replaying, ['--gif', '/test/replay.gif'], stretch);
      if (firstPass) return ['--headless', '-C', '/game'].concat(replaying, ['--trace', '/test/pass.jsonl']);
      return args.concat(replaying);
    },
    // True when the page is to do no more with the end.
    finished: function (status, FS) {
      if ((firstPass || recordCheck) && passDone) return true;
      if (recordCheck) {
        passDone = true;
        // Stopped at its first retrace: the check found the game plays to the record.
        parent.postMessage({ giftRelayRecordCheck: { kept: status === 3, said: saidHere() } }, '*');
        return true;
      }
      if (gifPass) {
        passDone = true;
        var bytes = status === 0 && FS.analyzePath('/test/replay.gif').exists ? FS.readFile('/test/replay.gif') : null;
        parent.postMessage({ giftRelayGif: { status: status, bytes: bytes } }, '*', bytes ? [bytes.buffer] : []);
        return true;
      }
      if (firstPass) {
        passDone = true;
        var lines = [];
        if (FS.analyzePath('/test/pass.jsonl').exists) {
          lines = FS.readFile('/test/pass.jsonl', { encoding: 'utf8' }).split('\n').filter(Boolean).map(JSON.parse);
        }
        var last = lines.length ? lines[lines.length - 1] : null;
        var opened = openedGame(lines, gameStarts);
        var game = opened ? opened.end : last;
        parent.postMessage({ giftRelayReplay: {
          status: status,
          delivered: game ? game.delivered : 0,
          level: game ? game.level : 0,
          retraces: last ? last.retrace : 0,
          shownFrom: shownFrom,
          opensAt: opened ? opened.start : 0,
          game: opened ? opened.number : 0,
          said: status === 0 ? [] : saidHere(),
        } }, '*');
        return true;
      }
      // A watched replay ends on its last frame, with the controls to watch it again or play.
      if (recording !== null && window.giftRelayPage) {
        window.giftRelayPage.runAgain = false;
        ended = true;
        if (controls) controls.over();
        window.giftRelayPage.showSteady();
      }
      return false;
    },
    publish: function () { if (summary) publish(); },
    // A run in a hidden frame, whose lines the page it serves says.
    hidden: function () { return firstPass || recordCheck; },
    // The watched replay has ended: its last picture stays.
    over: function () { return ended; },
    // For share.js: a recording's text as a link's code, and whether this page is a replay (or
    // a run in a hidden frame), which offers nothing to share.
    encode: encode,
    watching: function () { return found !== null || recordGame || recordCheck; },
    // For share.js: a button that downloads the GIF of the replay a fragment names.
    gifButton: gifButton,
    // For share.js: whether the record's game the page keeps plays to the record kept with it,
    // as the program checks it: {kept, said}.
    checkRecordGame: function () { return runHidden('record-check', '', 'giftRelayRecordCheck'); },
    recordGameLink: function () { return location.href.replace(/[?#].*$/, '') + '#replay-record'; },
  };
})();

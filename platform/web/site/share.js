// After each game played in the page: "Share this game" copies its link (index.html#replay=CODE,
// the encoding of `giftrelay --share`), and shows the link to select and copy by hand where the
// browser refuses the clipboard; "Watch it" replays the game here; "Download GIF" makes the GIF
// of its replay. "Watch the record game" replays the game that set the record, kept with the
// record in the browser. Made of page.js's hooks and replay.js's encoders; nothing leaves the
// browser but what the player copies or downloads.
(function () {
  'use strict';
  var page = window.giftRelayPage;
  var replay = window.giftRelayReplayHooks;
  if (!page || !replay || replay.watching()) return;
  var link = null;   // the last game's link, once made
  var made = Promise.resolve();

  var code = null;   // its code
  var gifOf = '';    // the game its GIF holds: the game just played
  var shareButton = page.addButton('Share this game', share);
  var watchButton = page.addButton('Watch it', watch);
  var gifButton = replay.gifButton('Download GIF', function () { return code && gifOf + '#replay=' + code; },
    function (line) { showNote(line, false); });
  page.buttons.appendChild(gifButton);
  gifButton.id = 'gif-game';
  [shareButton, watchButton, gifButton].forEach(function (b) {
    b.hidden = true;
    b.classList.add('game-button');
  });
  shareButton.id = 'share-game';
  watchButton.id = 'watch-game';
  // The record's game, watched as `giftrelay --replay-record` watches it: from the folder the
  // page keeps with the record, from the game that set the record.
  var recordButton = page.addButton('Watch the record game', function () { open(replay.recordGameLink()); });
  recordButton.id = 'watch-record-game';
  recordButton.hidden = true;
  recordButton.classList.add('game-button');
  var checks = 0;
  page.onRecordGame(function (bytes, stored) {
    // One the program has just kept is the record's; one from storage is offered once the
    // program finds that it plays to the record kept with it, or is one line on the page.
    var asked = ++checks;
    recordButton.hidden = stored;
    if (!stored) return;
    replay.checkRecordGame().then(function (check) {
      if (asked !== checks) return;
      recordButton.hidden = !check.kept;
      if (!check.kept) check.said.forEach(page.say);
    });
  });

  // A link of this page, opened here.
  function open(to) {
    // A link that differs from this page only in its fragment is a hash change, which does not
    // load the page again by itself.
    var hash = to.indexOf('#');
    if (location.href.replace(/#.*$/, '') !== to.substring(0, hash)) {
      location.href = to;
      return;
    }
    location.hash = to.substring(hash);
    location.reload();
  }

  var box = document.createElement('div');
  box.id = 'share-box';
  box.hidden = true;
  var note = document.createElement('span');
  note.id = 'share-note';
  var field = document.createElement('input');
  field.id = 'share-link';
  field.type = 'text';
  field.readOnly = true;
  field.setAttribute('aria-label', 'Link to this game');
  field.addEventListener('focus', function () { field.select(); });
  box.appendChild(note);
  box.appendChild(field);
  page.buttons.parentNode.insertBefore(box, page.buttons.nextSibling);

  function linkFor(code) { return location.href.replace(/[?#].*$/, '') + '#replay=' + code; }

  page.onGameEnd(function (recording, start, number) {
    made = replay.encode(recording).then(function (made) {
      code = made;
      gifOf = number ? 'opens-at=' + start + '&game=' + number : '';
      link = linkFor(code);
      page.sharedLink = link;
      shareButton.hidden = watchButton.hidden = gifButton.hidden = false;
      box.hidden = true;
    }, function (e) {
      link = code = null;
      showNote(e.message, false);
    });
  });

  // The box is one of the page's panels: Escape, or a key of the game, closes it.
  if (page.panels) {
    page.panels.push({
      element: box,
      open: function () { return !box.hidden; },
      close: function () { box.hidden = true; },
      covers: function () { return !box.hidden; },
    });
  }

  function showNote(text, withLink) {
    note.textContent = text;
    field.hidden = !withLink;
    if (withLink) field.value = link;
    box.hidden = false;
    var bar = document.getElementById('bar');
    box.style.bottom = Math.max(0, window.innerHeight - bar.getBoundingClientRect().top) + 'px';
    if (withLink) {
      field.focus();
      field.select();
    }
  }

  function share() {
    made.then(function () {
      if (!link) return;
      var copy = navigator.clipboard && navigator.clipboard.writeText
        ? navigator.clipboard.writeText(link) : Promise.reject(new Error('no clipboard'));
      copy.then(function () {
        showNote('Link copied:', true);
      }, function () {
        showNote('Copy this link:', true);
      });
    });
  }

  function watch() {
    made.then(function () {
      if (link) open(link);
    });
  }
})();

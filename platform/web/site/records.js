// The shared record table in the page: "Records" shows a giftrelay-server's best ten (and more
// page by page), the player's own entries with their ranks, and a ▶ that watches a row's game;
// after a game, "Submit to the table" sends its code under a remembered name and shows the rank
// the server verified, and "Remove" takes an entry back with the token the page kept for it.
// Which table: ?records=URL, else the site's own origin when giftrelay-server serves it, else
// the URL in the site's records.json. With none, nothing here shows and nothing is sent.
(function () {
  'use strict';
  var page = window.giftRelayPage;
  var replay = window.giftRelayReplayHooks;
  if (!page || !replay || replay.watching()) return;

  var kWait = 6000;  // ms a request may take before the table counts as not answering
  var kPage = 10;
  var kNameKey = 'giftrelay-records-name';

  var table = null;  // the API's base, "https://host/api/v1", once known
  var panel, status, list, moreButton, ownBox, ownList, recordsButton, submitButton;
  var form, nameField, sendButton, result, removeButton;
  var lastCode = null;   // the code of the last game played here
  var lastEntry = null;  // what the table answered for it
  var next = null;       // the cursor of the next page

  // --- Which table --------------------------------------------------------------------------

  function apiBase(url) {
    var parsed;
    try { parsed = new URL(url, location.href); } catch (e) { return null; }
    if (parsed.protocol !== 'https:' && parsed.protocol !== 'http:') return null;
    // An https page reaches only an https table: anything else would be mixed content.
    if (location.protocol === 'https:' && parsed.protocol !== 'https:') return null;
    return parsed.origin + parsed.pathname.replace(/\/+$/, '') + '/api/v1';
  }

  function findTable() {
    var asked = new URLSearchParams(location.search).get('records');
    if (asked !== null) {
      var base = apiBase(asked);
      if (!base) page.say('The record table ' + asked.substring(0, 60) + ' is not an https:// address this page can reach.');
      return Promise.resolve(base);
    }
    return timed(fetch('records.json', { cache: 'no-cache' })).then(function (res) {
      if (!res.ok) return null;
      if (res.headers.get('X-Gift-Relay-Table')) return location.origin + '/api/v1';
      return res.json().then(function (site) {
        return site && typeof site.url === 'string' && site.url ? apiBase(site.url) : null;
      });
    }).catch(function () { return null; });
  }

  // --- Requests -----------------------------------------------------------------------------

  function timed(promise, controller) {
    return new Promise(function (resolve, reject) {
      var timer = setTimeout(function () {
        if (controller) controller.abort();
        reject(new Error('timeout'));
      }, kWait);
      promise.then(function (v) { clearTimeout(timer); resolve(v); },
        function (e) { clearTimeout(timer); reject(e); });
    });
  }

  // {ok, status, body} for an answer; a table that does not answer rejects with one line.
  function ask(path, options) {
    var controller = window.AbortController ? new AbortController() : null;
    options = options || {};
    if (controller) options.signal = controller.signal;
    options.cache = 'no-store';
    return timed(fetch(table + path, options), controller).then(function (res) {
      return res.text().then(function (text) {
        var body = null;
        try { body = JSON.parse(text); } catch (e) { body = null; }
        return { ok: res.ok, status: res.status, body: body };
      });
    }, function () {
      throw new Error('The record table does not answer; the game plays on.');
    });
  }

  function problem(answer) {
    if (answer.status === 503 || answer.status === 429) return 'The table is busy, try again.';
    var why = answer.body && typeof answer.body.error === 'string' ? answer.body.error : 'status ' + answer.status;
    return 'The table says: ' + why.substring(0, 120);
  }

  // --- The player's own entries, in IndexedDB ------------------------------------------------

  var dbOpen = null;
  function db() {
    if (!dbOpen) {
      dbOpen = new Promise(function (resolve) {
        if (!window.indexedDB) return resolve(null);
        var req = indexedDB.open('giftrelay-records', 1);
        req.onupgradeneeded = function () { req.result.createObjectStore('entries', { keyPath: 'key' }); };
        req.onsuccess = function () { resolve(req.result); };
        req.onerror = function () { resolve(null); };
      });
    }
    return dbOpen;
  }
  function store(mode, work) {
    return db().then(function (d) {
      if (!d) return null;
      return new Promise(function (resolve) {
        var tx = d.transaction('entries', mode);
        var req = work(tx.objectStore('entries'));
        tx.oncomplete = function () { resolve(req ? req.result : null); };
        tx.onerror = tx.onabort = function () { resolve(null); };
      });
    });
  }
  function keepOwn(entry) {
    return store('readwrite', function (s) {
      return s.put({ key: table + '#' + entry.id, table: table, id: entry.id, token: entry.delete_token,
        name: entry.name, gifts: entry.gifts, level: entry.level, rank: entry.rank });
    });
  }
  function forgetOwn(id) { return store('readwrite', function (s) { return s.delete(table + '#' + id); }); }
  function ownEntries() {
    return store('readonly', function (s) { return s.getAll(); }).then(function (all) {
      return (all || []).filter(function (e) { return e.table === table; });
    });
  }

  // --- What the panel shows -----------------------------------------------------------------

  function element(tag, text, cls) {
    var e = document.createElement(tag);
    if (text !== undefined) e.textContent = text;  // names and reasons are text, never markup
    if (cls) e.className = cls;
    return e;
  }

  function length(seconds) {
    var whole = Math.round(seconds || 0);
    return Math.floor(whole / 60) + ':' + String(whole % 60).padStart(2, '0');
  }

  function watchButton(id) {
    var b = element('button', '\u25B6', 'records-watch');
    b.type = 'button';
    b.setAttribute('aria-label', 'Watch this game');
    b.addEventListener('click', function () { watch(id); });
    return b;
  }

  function row(entry, own) {
    var tr = element('tr');
    tr.dataset.id = entry.id;
    tr.appendChild(element('td', String(entry.rank), 'records-rank'));
    tr.appendChild(element('td', entry.name, 'records-name'));
    tr.appendChild(element('td', String(entry.gifts)));
    tr.appendChild(element('td', String(entry.level)));
    tr.appendChild(element('td', own ? '' : length(entry.game_seconds)));
    var actions = element('td', undefined, 'records-actions');
    actions.appendChild(watchButton(entry.id));
    if (own) {
      var remove = element('button', 'Remove', 'records-remove');
      remove.type = 'button';
      remove.setAttribute('aria-label', 'Remove my entry');
      remove.addEventListener('click', function () { removeEntry(own); });
      actions.appendChild(remove);
    }
    tr.appendChild(actions);
    return tr;
  }

  function say(line) { status.textContent = line; }

  function showTop(more) {
    var path = '/top?limit=' + kPage + (more && next ? '&after=' + encodeURIComponent(next) : '');
    if (!more) say('Loading the table\u2026');
    moreButton.hidden = true;
    return ask(path).then(function (answer) {
      if (!answer.ok || !answer.body || !Array.isArray(answer.body.entries)) return say(problem(answer));
      if (!more) while (list.firstChild) list.removeChild(list.firstChild);
      answer.body.entries.forEach(function (e) { list.appendChild(row(e, null)); });
      next = typeof answer.body.next === 'string' ? answer.body.next : null;
      moreButton.hidden = !next;
      say(list.childNodes.length ? '' : 'The table is empty: be the first.');
    }, function (e) { say(e.message); });
  }

  function showOwn() {
    return ownEntries().then(function (own) {
      while (ownList.firstChild) ownList.removeChild(ownList.firstChild);
      ownBox.hidden = own.length === 0;
      own.forEach(function (e) {
        var tr = row({ id: e.id, rank: e.rank, name: e.name, gifts: e.gifts, level: e.level }, e);
        ownList.appendChild(tr);
        // The rank now: others may have come in above it.
        ask('/entries/' + encodeURIComponent(e.id)).then(function (answer) {
          if (answer.ok && answer.body) {
            tr.querySelector('.records-rank').textContent = String(answer.body.rank);
          } else if (answer.status === 404) {
            forgetOwn(e.id);
            tr.remove();
          }
        }, function () {});
      });
    });
  }

  function openPanel() {
    panel.hidden = false;
    recordsButton.setAttribute('aria-expanded', 'true');
    showTop(false);
    showOwn();
    panel.querySelector('#records-close').focus();
  }
  function closePanel() {
    panel.hidden = true;
    recordsButton.setAttribute('aria-expanded', 'false');
    document.getElementById('screen').focus();
  }

  function watch(id) {
    ask('/entries/' + encodeURIComponent(id)).then(function (answer) {
      var code = answer.ok && answer.body && typeof answer.body.code === 'string' ? answer.body.code : '';
      if (!/^[A-Za-z0-9_-]+$/.test(code)) return say(answer.ok ? 'That entry has no game to watch.' : problem(answer));
      location.hash = '#replay=' + code;
      location.reload();
    }, function (e) { say(e.message); });
  }

  // --- After a game: submit, remove ---------------------------------------------------------

  function submit() {
    var name = nameField.value.trim();
    if (!name) {
      result.textContent = 'A name first, please.';
      nameField.focus();
      return;
    }
    // What the table takes, checked here first so that a slip costs no request; the table has
    // the last word.
    if (!/^[\p{L}\p{N} _.'-]+$/u.test(name) || Array.from(name).length > 16) {
      result.textContent = "A name is 1 to 16 letters, digits, spaces and -_.' only.";
      nameField.focus();
      return;
    }
    try { localStorage.setItem(kNameKey, name); } catch (e) { /* a private window keeps none */ }
    sendButton.disabled = true;
    result.textContent = 'Sending\u2026';
    ask('/entries', { method: 'POST', headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ code: lastCode, name: name }) }).then(function (answer) {
      sendButton.disabled = false;
      var e = answer.body;
      if (!answer.ok || !e || typeof e.rank !== 'number') {
        result.textContent = problem(answer);
        return;
      }
      e.name = name;
      if (answer.status === 201 && e.delete_token) {
        keepOwn(e);
        lastEntry = e;
      }
      result.textContent = (e.duplicate ? 'This game is already on the table, at rank ' : 'On the table at rank ') +
        e.rank + ': ' + e.gifts + (e.gifts === 1 ? ' gift' : ' gifts') + ', level ' + e.level + '.';
      removeButton.hidden = !(lastEntry && lastEntry.id === e.id);
      if (!panel.hidden) { showTop(false); showOwn(); }
    }, function (err) {
      sendButton.disabled = false;
      result.textContent = err.message;
    });
  }

  function removeEntry(own) {
    ask('/entries/' + encodeURIComponent(own.id), { method: 'DELETE', headers: { 'X-Delete-Token': own.token } })
      .then(function (answer) {
        if (answer.ok || answer.status === 404) {
          forgetOwn(own.id);
          if (lastEntry && lastEntry.id === own.id) removeButton.hidden = true;
          result.textContent = 'Removed from the table.';
          if (panel.hidden) return;
          showOwn();
          showTop(false).then(function () { say('Removed from the table.'); });
        } else {
          result.textContent = problem(answer);
          say(problem(answer));
        }
      }, function (e) { result.textContent = e.message; say(e.message); });
  }

  // --- Building it --------------------------------------------------------------------------

  function build() {
    // The panel's and the form's buttons take the focus where it is wanted, not back to the
    // picture as the page's own buttons do.
    recordsButton = element('button', 'Records');
    recordsButton.type = 'button';
    recordsButton.addEventListener('click', function () { if (panel.hidden) openPanel(); else closePanel(); });
    recordsButton.id = 'records-button';
    recordsButton.setAttribute('aria-controls', 'records');
    recordsButton.setAttribute('aria-expanded', 'false');
    // Beside the record the bar shows, the first of the game's buttons.
    page.buttons.insertBefore(recordsButton, page.buttons.firstChild);

    panel = element('section');
    panel.id = 'records';
    panel.hidden = true;
    panel.setAttribute('aria-label', 'Records');
    panel.dataset.ownKeys = '';
    var close = element('button', 'Close');
    close.type = 'button';
    close.id = 'records-close';
    close.addEventListener('click', closePanel);
    panel.appendChild(close);
    panel.appendChild(element('h2', 'Records'));
    status = element('p', '', 'records-status');
    status.setAttribute('role', 'status');
    panel.appendChild(status);
    var top = element('table');
    top.id = 'records-top';
    var head = element('tr');
    ['#', 'Name', 'Gifts', 'Level', 'Time', ''].forEach(function (h) { head.appendChild(element('th', h)); });
    top.appendChild(element('thead')).appendChild(head);
    list = top.appendChild(element('tbody'));
    panel.appendChild(top);
    moreButton = element('button', 'More');
    moreButton.type = 'button';
    moreButton.id = 'records-more';
    moreButton.hidden = true;
    moreButton.addEventListener('click', function () { showTop(true); });
    panel.appendChild(moreButton);
    ownBox = element('div');
    ownBox.id = 'records-own';
    ownBox.hidden = true;
    ownBox.appendChild(element('h3', 'Your entries'));
    ownList = ownBox.appendChild(element('table')).appendChild(element('tbody'));
    panel.appendChild(ownBox);
    // Keys in the panel are the panel's (data-own-keys); Escape closes it.
    panel.addEventListener('keydown', function (e) {
      if (e.key === 'Escape') closePanel();
    });
    var help = document.getElementById('help');
    help.parentNode.insertBefore(panel, help);

    submitButton = element('button', 'Submit to the table');
    submitButton.type = 'button';
    submitButton.addEventListener('click', function () {
      form.hidden = !form.hidden;
      if (form.hidden) document.getElementById('screen').focus(); else nameField.focus();
    });
    page.buttons.appendChild(submitButton);
    submitButton.id = 'submit-game';
    submitButton.hidden = true;
    submitButton.classList.add('game-button');

    form = element('form');
    form.id = 'submit-form';
    form.hidden = true;
    form.dataset.ownKeys = '';
    var label = element('label', 'Name ');
    nameField = element('input');
    nameField.id = 'submit-name';
    nameField.maxLength = 16;
    nameField.autocomplete = 'nickname';
    try { nameField.value = localStorage.getItem(kNameKey) || ''; } catch (e) { nameField.value = ''; }
    label.appendChild(nameField);
    form.appendChild(label);
    sendButton = element('button', 'Send');
    sendButton.type = 'submit';
    sendButton.id = 'submit-send';
    form.appendChild(sendButton);
    removeButton = element('button', 'Remove my entry');
    removeButton.type = 'button';
    removeButton.id = 'submit-remove';
    removeButton.hidden = true;
    removeButton.addEventListener('click', function () {
      if (lastEntry) removeEntry({ id: lastEntry.id, token: lastEntry.delete_token });
    });
    form.appendChild(removeButton);
    result = element('span', '', 'submit-result');
    result.id = 'submit-result';
    result.setAttribute('role', 'status');
    form.appendChild(result);
    form.addEventListener('submit', function (e) {
      e.preventDefault();
      submit();
    });
    page.buttons.parentNode.insertBefore(form, page.buttons.nextSibling);

    page.onGameEnd(function (recording) {
      replay.encode(recording).then(function (code) {
        lastCode = code;
        lastEntry = null;
        submitButton.hidden = false;
        removeButton.hidden = true;
        result.textContent = '';
      }, function () { submitButton.hidden = true; });
    });
  }

  findTable().then(function (found) {
    table = found;
    if (!table) return;
    document.body.classList.add('has-records');
    build();
    page.records = { table: table };
  });
})();

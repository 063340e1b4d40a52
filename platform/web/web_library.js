// What the web machine asks of the page; the page (site/page.js) draws, keeps the clock that
// stands still while the page is hidden, and decides whether a program that ended runs again.
mergeInto(LibraryManager.library, {
  // The display: 64,000 colour indices and 768 six-bit colour values, valid for the machine's
  // life. The page reads them when the browser next paints and draws only what changed.
  gr_web_show: function (frame, colours, picture) {
    Module['show'](frame, colours, picture !== 0);
  },
  // Milliseconds the page has been visible since it loaded.
  gr_web_clock: function () {
    return Module['clock']();
  },
  gr_web_hidden: function () {
    return document.hidden ? 1 : 0;
  },
  // The program's own keys stop where a page control (a focused button) takes its own.
  gr_web_key_for_control: function (code) {
    return Module['keyForControl'](UTF8ToString(code)) ? 1 : 0;
  },
  gr_web_toggle_fullscreen: function () {
    Module['toggleFullscreen']();
  },
  gr_web_paused: function (paused) {
    Module['showPaused'](paused !== 0);
  },
  // The program's state in a few words, for the page's screen-reader line.
  gr_web_announce: function (words) {
    if (Module['announce']) Module['announce'](UTF8ToString(words));
  },
  // A game the player played has ended; `recording` (a recording's text) replays it.
  gr_web_game_ended: function (recording) {
    if (Module['gameEnded']) Module['gameEnded'](UTF8ToString(recording));
  },
  // The part of the run a replay shows starts at `retrace` (the headless machine of a page).
  gr_web_shows_from: function (retrace) {
    if (Module['showsFrom']) Module['showsFrom'](retrace);
  },
  // A game starts at `retrace`: the player's (`playersGame`) or a demo.
  gr_web_game_starts: function (retrace, playersGame) {
    if (Module['gameStarts']) Module['gameStarts'](retrace, playersGame !== 0);
  },
  // The headless machine of a page has come to `retrace`.
  gr_web_run_progress: function (retrace) {
    if (Module['runProgress']) Module['runProgress'](retrace);
  },
  // Whether a program that ended with `status` starts again at its title.
  gr_web_run_again: function (status) {
    return Module['runAgain'](status) ? 1 : 0;
  },
  // Seconds since local midnight in whole hundredths, as the PC's clock gives them.
  gr_web_time_of_day: function () {
    var d = new Date();
    var hundredths = ((d.getHours() * 60 + d.getMinutes()) * 60 + d.getSeconds()) * 100 +
                     Math.floor(d.getMilliseconds() / 10);
    return hundredths / 100;
  },
});

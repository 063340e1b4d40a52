// What the web machine asks of the page; the page (site/page.js) does the drawing.
mergeInto(LibraryManager.library, {
  gr_web_present: function (rgba, shown, stageW, stageH, x, y, w, h) {
    var pixels = shown ? HEAPU8.subarray(rgba, rgba + 320 * 200 * 4) : null;
    Module['present'](pixels, stageW, stageH, x, y, w, h);
  },
  gr_web_canvas_size: function (w, h) {
    var size = Module['canvasSize']();
    HEAP32[w >> 2] = size[0];
    HEAP32[h >> 2] = size[1];
  },
  gr_web_pixel_ratio: function () {
    return window.devicePixelRatio || 1;
  },
  gr_web_toggle_fullscreen: function () {
    Module['toggleFullscreen']();
  },
  // Seconds since local midnight in whole hundredths, as the PC's clock gives them.
  gr_web_time_of_day: function () {
    var d = new Date();
    var hundredths = ((d.getHours() * 60 + d.getMinutes()) * 60 + d.getSeconds()) * 100 +
                     Math.floor(d.getMilliseconds() / 10);
    return hundredths / 100;
  },
});

// A replay's GIF made by the page's encoder (Module.gifOpen, gifFrame and gifClose, from
// site/replay.js), which puts the file in the program's file system when it is closed. It
// places no boxes: every frame is given whole.
#include <emscripten.h>

#include "platform/encoders/encoders.h"

// 0 when the page has no encoder.
EM_JS(int, gr_gif_open, (const char* path),
      { return Module['gifOpen'] && Module['gifOpen'](UTF8ToString(path)) ? 1 : 0; });
EM_JS(void, gr_gif_frame,
      (int first, int left, int top, int width, int height, const uint8_t* indices, int transparent,
       const uint8_t* colours, int delay),
      {
        Module['gifFrame']({
          first : first != 0,
          left : left,
          top : top,
          width : width,
          height : height,
          indices : HEAPU8.subarray(indices, indices + width * height),
          transparent : transparent,
          colours : colours ? HEAPU8.subarray(colours, colours + 768) : null,
          delay : delay
        });
      });
EM_JS(int, gr_gif_close, (const char* comment),
      { return Module['gifClose'](UTF8ToString(comment)) ? 1 : 0; });

namespace platform {

struct GifFile {
  std::string path;
  std::string comment;  // the page's encoder writes it last
  bool open = true;
};

// The page's encoder keeps what it was given until the next file is opened.
void GifFileEnd::operator()(GifFile* file) const { delete file; }

bool GifTakesOnlyWholeFrames() { return true; }

GifFileHandle CreateGif(const std::string& path, std::string* error) {
  if (!gr_gif_open(path.c_str())) {
    *error = "cannot create the GIF " + path + " (this page has no GIF encoder)";
    return nullptr;
  }
  GifFileHandle file(new GifFile);
  file->path = path;
  return file;
}

void PutGifFrame(GifFile& file, const GifFrame& f, const std::string& comment) {
  if (!file.open) return;
  if (f.first) file.comment = comment;
  gr_gif_frame(f.first, f.left, f.top, f.width, f.height, f.indices, f.transparent, f.colours, f.delay);
}

bool FinishGif(GifFile& file, std::string* error) {
  if (!file.open) return true;
  file.open = false;
  if (gr_gif_close(file.comment.c_str())) return true;
  *error = "cannot write the GIF " + file.path;
  return false;
}

}  // namespace platform

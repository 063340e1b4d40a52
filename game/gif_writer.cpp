// Writing a replay's frames: with giflib natively, with the page's encoder in the browser.
#include "game/gif_writer.h"

#include <string>

#include "game/gif_frames.h"

int64_t GifWriter::HundredthsBefore(int64_t k) { return GifFrames::HundredthsBefore(k); }

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

// The page's encoder (replay.js) makes the file and puts it in the program's file system when
// it is closed; 0 when the page has none.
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

struct GifWriter::State {
  bool open = false;
  std::string path;
  GifFrames frames{true, [](const GifFrame& f) {
                     gr_gif_frame(f.first, f.left, f.top, f.width, f.height, f.indices, f.transparent,
                                  f.colours, f.delay);
                   }};
};

GifWriter::GifWriter() : state_(std::make_shared<State>()) {}
GifWriter::~GifWriter() {
  std::string ignored;
  Close(&ignored);
}

bool GifWriter::Open(const std::string& path, std::string* error) {
  if (!gr_gif_open(path.c_str())) {
    *error = "cannot create the GIF " + path + " (this page has no GIF encoder)";
    return false;
  }
  state_->open = true;
  state_->path = path;
  return true;
}

std::function<void(int64_t, int64_t, const uint8_t*, const uint8_t*, bool)> GifWriter::Observer() {
  std::shared_ptr<State> state = state_;
  return [state](int64_t retrace, int64_t count, const uint8_t* frame, const uint8_t* colours, bool picture) {
    if (state->open) state->frames.Hold(retrace, count, frame, colours, picture);
  };
}

bool GifWriter::Close(std::string* error) {
  State& s = *state_;
  if (!s.open) return true;
  s.open = false;
  s.frames.Finish();
  if (gr_gif_close(("giftrelay retrace " + std::to_string(s.frames.Origin())).c_str())) return true;
  *error = "cannot write the GIF " + s.path;
  return false;
}
#else
#include <fcntl.h>
#include <gif_lib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

struct GifWriter::State {
  GifFileType* gif = nullptr;
  std::string path;
  bool failed = false;
  std::string error;
  GifFrames frames{false, [this](const GifFrame& f) { Write(f); }};

  void Fail(const std::string& what) {
    if (failed) return;
    failed = true;
    error = "cannot write the GIF " + path + " (" + what + ")";
  }

  static ColorMapObject* MapOf(const uint8_t* colours) {
    ColorMapObject* map = GifMakeMapObject(256, nullptr);
    for (int i = 0; i < 256; ++i) {
      map->Colors[i].Red = colours[i * 3];
      map->Colors[i].Green = colours[i * 3 + 1];
      map->Colors[i].Blue = colours[i * 3 + 2];
    }
    return map;
  }

  void Start(const GifFrame& first) {
    ColorMapObject* map = MapOf(first.colours);
    const bool ok = EGifPutScreenDesc(gif, 320, 200, 8, 0, map) == GIF_OK;
    GifFreeMapObject(map);
    if (!ok) return Fail("its header");
    // Loops for ever.
    const unsigned char loop[3] = {1, 0, 0};
    if (EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) != GIF_OK ||
        EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0") != GIF_OK ||
        EGifPutExtensionBlock(gif, 3, loop) != GIF_OK || EGifPutExtensionTrailer(gif) != GIF_OK)
      return Fail("its loop");
    const std::string note = "giftrelay retrace " + std::to_string(frames.Origin());
    if (EGifPutComment(gif, note.c_str()) != GIF_OK) return Fail("its comment");
  }

  void Write(const GifFrame& f) {
    if (failed || gif == nullptr) return;
    if (f.first) Start(f);
    if (failed) return;
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_DO_NOT;
    control.UserInputFlag = false;
    control.DelayTime = f.delay;
    control.TransparentColor = f.transparent < 0 ? NO_TRANSPARENT_COLOR : f.transparent;
    GifByteType extension[4];
    EGifGCBToExtension(&control, extension);
    if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension) != GIF_OK) return Fail("a frame's delay");
    ColorMapObject* local = f.first || f.colours == nullptr ? nullptr : MapOf(f.colours);
    // giflib forgets, without freeing, the last frame's own colour map when a frame has none.
    if (local == nullptr && gif->Image.ColorMap != nullptr) {
      GifFreeMapObject(gif->Image.ColorMap);
      gif->Image.ColorMap = nullptr;
    }
    bool ok = EGifPutImageDesc(gif, f.left, f.top, f.width, f.height, false, local) == GIF_OK;
    if (local) GifFreeMapObject(local);
    for (int y = 0; ok && y < f.height; ++y)
      ok = EGifPutLine(gif, const_cast<GifPixelType*>(f.indices + static_cast<size_t>(y) * f.width),
                       f.width) == GIF_OK;
    if (!ok) return Fail("a frame");
  }
};

GifWriter::GifWriter() : state_(std::make_shared<State>()) {}
GifWriter::~GifWriter() {
  std::string ignored;
  Close(&ignored);
}

bool GifWriter::Open(const std::string& path, std::string* error) {
  int code = 0;
  state_->path = path;
  // Made as any file the game writes is, readable by others unless the umask says not.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) {
    *error = "cannot create the GIF " + path + " (" + std::strerror(errno) + ")";
    return false;
  }
  state_->gif = EGifOpenFileHandle(fd, &code);
  if (state_->gif == nullptr) {
    ::close(fd);
    *error = "cannot create the GIF " + path + " (" + GifErrorString(code) + ")";
    return false;
  }
  EGifSetGifVersion(state_->gif, true);
  return true;
}

std::function<void(int64_t, int64_t, const uint8_t*, const uint8_t*, bool)> GifWriter::Observer() {
  std::shared_ptr<State> state = state_;
  return [state](int64_t retrace, int64_t count, const uint8_t* frame, const uint8_t* colours, bool picture) {
    state->frames.Hold(retrace, count, frame, colours, picture);
  };
}

bool GifWriter::Close(std::string* error) {
  State& s = *state_;
  if (s.gif == nullptr) return true;
  if (!s.failed) s.frames.Finish();
  int code = 0;
  if (EGifCloseFile(s.gif, &code) != GIF_OK) s.Fail(GifErrorString(code));
  s.gif = nullptr;
  if (s.failed) *error = s.error;
  return !s.failed;
}
#endif

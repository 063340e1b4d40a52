// Writing a replay's frames with giflib.
#include "game/gif_writer.h"

#include "platform/machine/platform.h"

int64_t GifWriter::HundredthsBefore(int64_t k) {
  // Two retraces are 200,000 / 70,086 hundredths; rounded to the nearest.
  return (k * 200000 * platform::kTicksPerRetrace / 1000 + platform::kTicksPerSecond / 2) /
         platform::kTicksPerSecond;
}

#ifdef __EMSCRIPTEN__
// The page makes its GIFs itself; the program in the page writes none.
struct GifWriter::State {};
GifWriter::GifWriter() {}
GifWriter::~GifWriter() {}
bool GifWriter::Open(const std::string&, std::string* error) {
  *error = "the page writes no GIF from the program";
  return false;
}
std::function<void(int64_t, int64_t, const uint8_t*, const uint8_t*, bool)> GifWriter::Observer() {
  return {};
}
bool GifWriter::Close(std::string*) { return true; }
#else
#include <fcntl.h>
#include <gif_lib.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/machine/platform.h"

namespace {

constexpr int kWidth = 320, kHeight = 200, kPixels = kWidth * kHeight;

uint8_t Eight(uint8_t six) { return static_cast<uint8_t>(((six & 63) << 2) | ((six & 63) >> 4)); }

struct Picture {
  std::vector<uint8_t> pixels = std::vector<uint8_t>(kPixels, 0);
  std::vector<uint8_t> colours = std::vector<uint8_t>(768, 0);  // six-bit, as the colour table holds them
  bool operator==(const Picture&) const = default;
};

}  // namespace

struct GifWriter::State {
  GifFileType* gif = nullptr;
  std::string path;
  bool failed = false;
  std::string error;
  bool started = false;
  int64_t origin = 0;        // the first held retrace
  bool pendingKept = false;  // `pending` waits for its delay to be known
  Picture pending;
  int64_t pendingDelay = 0;  // hundredths
  bool anyWritten = false;
  Picture written;  // the last frame written, for writing only what changed
  std::vector<uint8_t> globalColours;

  void Fail(const std::string& what) {
    if (failed) return;
    failed = true;
    error = "cannot write the GIF " + path + " (" + what + ")";
  }

  ColorMapObject* MapOf(const std::vector<uint8_t>& colours) {
    ColorMapObject* map = GifMakeMapObject(256, nullptr);
    for (int i = 0; i < 256; ++i) {
      map->Colors[i].Red = Eight(colours[i * 3]);
      map->Colors[i].Green = Eight(colours[i * 3 + 1]);
      map->Colors[i].Blue = Eight(colours[i * 3 + 2]);
    }
    return map;
  }

  void Start(const Picture& first) {
    globalColours = first.colours;
    ColorMapObject* map = MapOf(globalColours);
    const bool ok = EGifPutScreenDesc(gif, kWidth, kHeight, 8, 0, map) == GIF_OK;
    GifFreeMapObject(map);
    if (!ok) return Fail("its header");
    // Loops for ever.
    const unsigned char loop[3] = {1, 0, 0};
    if (EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) != GIF_OK ||
        EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0") != GIF_OK ||
        EGifPutExtensionBlock(gif, 3, loop) != GIF_OK || EGifPutExtensionTrailer(gif) != GIF_OK)
      return Fail("its loop");
    const std::string note = "giftrelay retrace " + std::to_string(origin);
    if (EGifPutComment(gif, note.c_str()) != GIF_OK) return Fail("its comment");
  }

  void Write(const Picture& picture, int64_t delay) {
    if (failed || gif == nullptr) return;
    if (!anyWritten) Start(picture);
    if (failed) return;
    // Only the box that changed, when the colours are the same; everything when they are not.
    int left = 0, top = 0, right = kWidth - 1, bottom = kHeight - 1;
    if (anyWritten && picture.colours == written.colours) {
      left = kWidth, top = kHeight, right = -1, bottom = -1;
      for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
          if (picture.pixels[y * kWidth + x] != written.pixels[y * kWidth + x]) {
            left = std::min(left, x), right = std::max(right, x);
            top = std::min(top, y), bottom = std::max(bottom, y);
          }
      if (right < 0) left = top = right = bottom = 0;  // a delay of its own after a merge cut short
    }
    const int w = right - left + 1, h = bottom - top + 1;
    // Pixels that stay as they were are written as a colour the box does not use, made
    // transparent, so that they pack into long runs: the picture shown is exactly the same.
    std::vector<GifPixelType> box(static_cast<size_t>(w) * h);
    bool used[256] = {};
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const uint8_t v = picture.pixels[(top + y) * kWidth + left + x];
        box[static_cast<size_t>(y) * w + x] = v;
        used[v] = true;
      }
    int clear = NO_TRANSPARENT_COLOR;
    if (anyWritten && picture.colours == written.colours) {
      for (int i = 0; i < 256 && clear == NO_TRANSPARENT_COLOR; ++i)
        if (!used[i]) clear = i;
    }
    if (clear != NO_TRANSPARENT_COLOR) {
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          const int at = (top + y) * kWidth + left + x;
          if (picture.pixels[at] == written.pixels[at])
            box[static_cast<size_t>(y) * w + x] = static_cast<GifPixelType>(clear);
        }
    }
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_DO_NOT;
    control.UserInputFlag = false;
    control.DelayTime = static_cast<int>(std::min<int64_t>(delay, 65535));
    control.TransparentColor = clear;
    GifByteType extension[4];
    EGifGCBToExtension(&control, extension);
    if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension) != GIF_OK) return Fail("a frame's delay");
    ColorMapObject* local = picture.colours == globalColours ? nullptr : MapOf(picture.colours);
    // giflib forgets, without freeing, the last frame's own colour map when a frame has none.
    if (local == nullptr && gif->Image.ColorMap != nullptr) {
      GifFreeMapObject(gif->Image.ColorMap);
      gif->Image.ColorMap = nullptr;
    }
    bool ok = EGifPutImageDesc(gif, left, top, w, h, false, local) == GIF_OK;
    if (local) GifFreeMapObject(local);
    for (int y = 0; ok && y < h; ++y) ok = EGifPutLine(gif, &box[static_cast<size_t>(y) * w], w) == GIF_OK;
    if (!ok) return Fail("a frame");
    written = picture;
    anyWritten = true;
  }

  void Hold(int64_t retrace, int64_t count, const uint8_t* frame, const uint8_t* colours, bool shown) {
    if (!started) {
      started = true;
      origin = retrace;
    }
    // The held retraces in this stretch: every second one from the first.
    int64_t first = retrace + ((retrace - origin) & 1);
    if (first >= retrace + count) return;
    const int64_t kFirst = (first - origin) / 2;
    const int64_t kEnd = (retrace + count - 1 - origin) / 2 + 1;
    const int64_t delay = HundredthsBefore(kEnd) - HundredthsBefore(kFirst);
    Picture now;
    if (shown) {
      std::memcpy(now.pixels.data(), frame, kPixels);
      std::memcpy(now.colours.data(), colours, 768);
    }
    if (pendingKept && now == pending) {
      pendingDelay += delay;
      return;
    }
    if (pendingKept) Write(pending, pendingDelay);
    pending = std::move(now);
    pendingDelay = delay;
    pendingKept = true;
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
    state->Hold(retrace, count, frame, colours, picture);
  };
}

bool GifWriter::Close(std::string* error) {
  State& s = *state_;
  if (s.gif == nullptr) return true;
  // The last frame, unless nothing of it was ever shown.
  if (s.pendingKept && s.pendingDelay > 0) s.Write(s.pending, s.pendingDelay);
  s.pendingKept = false;
  if (!s.anyWritten && !s.failed) s.Write(Picture(), 2);  // a run that showed nothing is one black frame
  int code = 0;
  if (EGifCloseFile(s.gif, &code) != GIF_OK) s.Fail(GifErrorString(code));
  s.gif = nullptr;
  if (s.failed) *error = s.error;
  return !s.failed;
}
#endif

// A replay's GIF written by Debian's giflib, each frame as the box it is given.
#include <fcntl.h>
#include <gif_lib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/command_line/quoted_field.h"
#include "platform/encoders/encoders.h"

namespace platform {

// The state one GIF carries from CreateGif through its frames to FinishGif. `gif` is null once the
// file has been closed, and a set `failed` turns further frames away.
struct GifFile {
  GifFileType* gif = nullptr;
  std::string path;
  bool failed = false;
  std::string error;

  // Keeps the first failure only, so an error that follows from it, say at closing, cannot hide
  // the real cause.
  void Fail(const std::string& what) {
    if (failed) return;
    failed = true;
    error = "cannot write the GIF " + QuotedName(path) + " (" + what + ")";
  }
};

namespace {

// Reads 768 bytes, three for each of 256 colours; the caller frees the map.
ColorMapObject* MapOf(const uint8_t* colours) {
  ColorMapObject* map = GifMakeMapObject(256, nullptr);
  for (int i = 0; i < 256; ++i) {
    map->Colors[i].Red = colours[i * 3];
    map->Colors[i].Green = colours[i * 3 + 1];
    map->Colors[i].Blue = colours[i * 3 + 2];
  }
  return map;
}

// Has to run before any image is put, since the screen size, shared colours, loop and comment
// precede the frames. giflib copies the map, so ours is freed on success and failure alike.
void Start(GifFile& file, const GifFrame& first, const std::string& comment) {
  GifFileType* gif = file.gif;
  ColorMapObject* map = MapOf(first.colours);
  const bool ok = EGifPutScreenDesc(gif, 320, 200, 8, 0, map) == GIF_OK;
  GifFreeMapObject(map);
  if (!ok) return file.Fail("its header");
  // Loops for ever.
  const unsigned char loop[3] = {1, 0, 0};
  // In `loop`, 1 is the sub-block's id and the two zeros a 16-bit repeat count, where 0 means
  // without end.
  if (EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) != GIF_OK ||
      EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0") != GIF_OK ||
      EGifPutExtensionBlock(gif, 3, loop) != GIF_OK || EGifPutExtensionTrailer(gif) != GIF_OK)
    return file.Fail("its loop");
  if (EGifPutComment(gif, comment.c_str()) != GIF_OK) return file.Fail("its comment");
}

}  // namespace

// After FinishGif `gif` is null and only the struct is left to delete; an unfinished file is
// closed here first.
void GifFileEnd::operator()(GifFile* file) const {
  int code = 0;
  if (file->gif != nullptr) EGifCloseFile(file->gif, &code);
  delete file;
}

bool GifTakesOnlyWholeFrames() { return false; }

GifFileHandle CreateGif(const std::string& path, std::string* error) {
  int code = 0;
  // Made as any file the game writes is, readable by others unless the umask says not.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) {
    *error = "cannot create the GIF " + QuotedName(path) + " (" + std::strerror(errno) + ")";
    return nullptr;
  }
  GifFileHandle file(new GifFile);
  file->path = path;
  file->gif = EGifOpenFileHandle(fd, &code);
  if (file->gif == nullptr) {
    ::close(fd);
    *error = "cannot create the GIF " + QuotedName(path) + " (" + GifErrorString(code) + ")";
    return nullptr;
  }
  // Selects GIF89a, which the extension blocks need; it must be set before the header is written.
  EGifSetGifVersion(file->gif, true);
  return file;
}

void PutGifFrame(GifFile& file, const GifFrame& f, const std::string& comment) {
  if (file.failed || file.gif == nullptr) return;
  if (f.first) Start(file, f, comment);
  if (file.failed) return;
  GifFileType* gif = file.gif;
  GraphicsControlBlock control{};
  // Each frame stays on screen, so a later box or its transparent pixels show what was drawn
  // before.
  control.DisposalMode = DISPOSE_DO_NOT;
  control.UserInputFlag = false;
  control.DelayTime = f.delay;
  control.TransparentColor = f.transparent < 0 ? NO_TRANSPARENT_COLOR : f.transparent;
  GifByteType extension[4];
  EGifGCBToExtension(&control, extension);
  // A graphics control block applies to the image after it, so it goes ahead of the descriptor.
  if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension) != GIF_OK)
    return file.Fail("a frame's delay");
  ColorMapObject* local = f.first || f.colours == nullptr ? nullptr : MapOf(f.colours);
  // giflib forgets, without freeing, the last frame's own colour map when a frame has none.
  if (local == nullptr && gif->Image.ColorMap != nullptr) {
    GifFreeMapObject(gif->Image.ColorMap);
    gif->Image.ColorMap = nullptr;
  }
  bool ok = EGifPutImageDesc(gif, f.left, f.top, f.width, f.height, false, local) == GIF_OK;
  if (local) GifFreeMapObject(local);
  // Rows are packed without padding: with a width of 40, row 3 starts at index 120. The first
  // failed row ends the loop.
  for (int y = 0; ok && y < f.height; ++y)
    ok = EGifPutLine(gif, const_cast<GifPixelType*>(f.indices + static_cast<size_t>(y) * f.width), f.width) ==
         GIF_OK;
  if (!ok) return file.Fail("a frame");
}

bool FinishGif(GifFile& file, std::string* error) {
  if (file.gif == nullptr) return true;
  int code = 0;
  if (EGifCloseFile(file.gif, &code) != GIF_OK) file.Fail(GifErrorString(code));
  // Cleared so that the handle's deleter does not close the file a second time.
  file.gif = nullptr;
  if (file.failed) *error = file.error;
  return !file.failed;
}

}  // namespace platform

// The SDL machine's window: shows the display frame through the colour table, scaled and
// letterboxed, and converts pointer positions between the window and the picture.
#pragma once
#include <SDL2/SDL_render.h>
#include <SDL2/SDL_video.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/command_line/options.h"
#include "platform/dos/frame_changes.h"
#include "platform/sdl/sdl_x11_put.h"
#include "platform/window/layout.h"
#include "platform/window/scaler.h"
#include "platform/window/status_mark.h"

namespace platform::sdl {

// The picture is laid out and scaled by the window code the page shares.
using window::PictureLayout;
using window::RowColours;
using window::SharpScaler;

// Ends SDL's video subsystem, and SDL itself once nothing else of it is in use, so that what
// it set up for the session (its D-Bus connection, for one) goes too.
void ReleaseVideo();

class Video;
// Closes the window and ends SDL's video, at the program's end. A window whose display is gone
// is left as it is, and so is SDL's video: taking either down would call the dead connection.
void CloseVideo(std::unique_ptr<Video> video);

class Video {
 public:
  // Null with `error` holding SDL's reason when no window or renderer can be had. Expects the
  // video subsystem to be initialised.
  static std::unique_ptr<Video> Open(const HostOptions& options, std::string* error);
  ~Video();
  Video(const Video&) = delete;
  Video& operator=(const Video&) = delete;

  // Draws and presents: the frame through the colours when `picture`, else black (text mode);
  // nothing while the window is off the screen. `changed`, when known, holds the parts of the
  // frame that may differ from the one given last time; the rest is not looked at again.
  void Show(const uint8_t* frame, const uint8_t* colours, bool picture,
            const FrameChanges* changed = nullptr);
  // What the window shows was lost (exposed, resized): the next Show draws all of it.
  void Redraw() { redraw_ = true; }
  // The mark drawn over the picture from the next Show on (none: no mark); see status_mark.h.
  void SetMark(window::MarkLines lines);
  const window::MarkLines& Mark() const { return mark_; }
  // How many times Show has drawn the window, for a test to tell a drawing from none.
  uint64_t Drawings() const { return drawings_; }
  // Shows the window, which starts hidden; only the first time. A window hidden after that was
  // hidden by the user or the window manager (minimised), or by another program destroying it.
  void Reveal();
  // True when the picture is drawn by us straight into the window's surface.
  bool DrawsOnSurface() const { return onSurface_; }
  // True when the picture last shown was drawn in memory shared with the X server.
  bool SharesPicture() const { return onSurface_ && shownPixels_ != nullptr && shownSurface_ == nullptr; }
  void ToggleFullscreen();
  // Makes SDL's idea of the window's size the one the display server has, where the two can
  // part (a bare X server): after every change the picture is laid out for the real size.
  void FollowRealSize();
  // The renderer's textures are gone (device or target reset): make them again before use.
  void ForgetTextures();

  SDL_Window* Window() const { return window_; }
  // The program's own title, which the title bar shows between notes.
  const std::string& Title() const { return title_; }
  PictureLayout Layout() const;
  // Window coordinates (points) to output pixels and back; they differ on HiDPI displays.
  void WindowToPixels(int wx, int wy, double* px, double* py) const;
  void PixelsToWindow(double px, double py, int* wx, int* wy) const;

 private:
  Video() = default;
  // True while the window is off the screen: not shown yet, minimised, on another desktop.
  bool Unseen() const {
    return (SDL_GetWindowFlags(window_) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) != 0;
  }
  void OutputSize(int* w, int* h) const;
  void ShowOnSurface(const uint8_t* frame, const uint8_t* colours, bool picture);
  void Colour(const uint8_t* frame, const uint8_t* colours);
  bool Upload();
  SDL_Texture* Stage(int w, int h);
  // Scales on the processor into a texture of the final size; false when it cannot.
  bool ScaleToCanvas(const PictureLayout& layout);
  // The mark over the picture in the window's own pixels, where a drawing sent any of `sent`
  // over it (or all of the window); what it draws is added to `sent`.
  void MarkOnSurface(uint8_t* pixels, int pitch, const PictureLayout& layout, bool wholeWindow,
                     std::vector<SDL_Rect>* sent);
  // The mark over the picture the renderer has drawn, before it is presented.
  void MarkWithRenderer(const PictureLayout& layout);

  window::MarkLines mark_;
  SDL_Texture* markTexture_ = nullptr;  // the mark as the renderer draws it, for `markFor_`
  window::MarkLines markFor_;
  window::MarkPlace markPlace_;

  bool square_ = false;
  bool revealed_ = false;
  std::string title_;
  // Without a window manager the window covers the screen itself; `windowed_` is where it was.
  bool coversScreen_ = false, coverWhenShown_ = false;
  SDL_Rect windowed_{};
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* picture_ = nullptr;
  SDL_Texture* stage_ = nullptr;
  int stageW_ = 0, stageH_ = 0;
  bool stageFailed_ = false;
  // Without a graphics card the renderer's own scaling costs far more than ours.
  bool scaleOnProcessor_ = false;
  std::vector<uint32_t> rgb_;  // the picture through the colour table
  SharpScaler scaler_;
  SDL_Texture* canvas_ = nullptr;
  int canvasW_ = 0, canvasH_ = 0, canvasStageW_ = 0, canvasStageH_ = 0;

  // Drawing on the window's surface: only the rows whose pixels or colours changed since the
  // picture last shown are scaled again and sent to the display, unless the window changed.
  bool onSurface_ = false;
  bool redraw_ = true;
  uint64_t drawings_ = 0;
  SDL_Surface* shownSurface_ = nullptr;
  void* shownPixels_ = nullptr;
  int shownW_ = 0, shownH_ = 0;
  PictureLayout shownLayout_;
  bool shownPicture_ = false;
  bool manyChanges_ = false;  // the last frame sent more than a few boxes' worth
  std::vector<uint8_t> shownFrame_;
  FrameChanges mayDiffer_;  // where the next frame may differ from `shownFrame_`
  // The colours each row of `shownFrame_` holds, where not stale.
  std::vector<RowColours> rowColours_;
  std::vector<uint8_t> rowColoursStale_;
  uint32_t lookup_[256] = {};       // the colours of the picture shown, as pixels
  std::unique_ptr<X11Put> x11Put_;  // on X: small changes sent without SDL's wait
};

}  // namespace platform::sdl

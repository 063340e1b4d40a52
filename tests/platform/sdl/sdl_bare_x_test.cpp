// The window on a bare X server (Xvfb, no window manager), driven from outside with xdotool and
// looked at in screenshots of the whole screen: after every change (Alt+Enter, --fullscreen, a
// resize) the picture fills the window's real size, 4:3 and centred, never cropped.
#include <SDL2/SDL.h>
#include <dlfcn.h>
#include <glob.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/dos/dos_memory.h"
#include "platform/run/quit_signal.h"
#include "platform/sdl/sdl_machine.h"
#include "platform/select/machines.h"
#include "platform/window/layout.h"
#include "platform/window/scaler.h"
#include "platform/window/status_mark.h"
#include "tests/support/environment.h"
#include "tests/support/own_x_server.h"
#include "tests/support/temp_folder.h"

#include "tests/support/png_reader.h"

namespace platform::sdl {
namespace {

std::string Output(const std::string& command) {
  std::string out;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char chunk[4096];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) out.append(chunk, n);
    ::pclose(pipe);
  }
  return out;
}

struct Box {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const Box&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Box& b) {
  return out << b.w << "x" << b.h << "+" << b.x << "+" << b.y;
}

// The window machine tries OpenGL first; on a server without a graphics card that loads Mesa's
// software driver, which leaves a block behind when it is unloaded, and the leak check can then
// no longer tell whose it was. Kept loaded, it leaves nothing.
void KeepSoftwareGlLoaded() {
  glob_t found{};
  if (::glob("/usr/lib/*/dri/swrast_dri.so", 0, nullptr, &found) == 0) {
    for (size_t i = 0; i < found.gl_pathc; ++i) ::dlopen(found.gl_pathv[i], RTLD_NOW | RTLD_NODELETE);
  }
  ::globfree(&found);
}

class SdlBareXTest : public testing::Test {
 protected:
  void SetUp() override {
    KeepSoftwareGlLoaded();
    for (const char* tool : {"Xvfb", "xdotool", "xwininfo", "xdpyinfo", "import"}) {
      if (!testsupport::HaveTool(tool))
        GTEST_SKIP() << tool << " is not installed (scripts/setup.sh --tests installs it)";
    }
    server_.emplace();
    ASSERT_FALSE(server_->Display().empty()) << "Xvfb did not start";
    environment_.emplace("DISPLAY", server_->Display().c_str());
    environment_->Set("SDL_VIDEODRIVER", "x11");
    ClearQuitSignal();
  }
  void TearDown() override {
    machine_.reset();
    environment_.reset();
    server_.reset();
  }

  // Opens the window on a white picture. Standard error is kept for the test to read.
  void Open(HostOptions options) {
    options.windowTitle = "bare x test";
    fflush(stderr);
    const int saved = ::dup(2);
    FILE* err = std::tmpfile();
    ::dup2(::fileno(err), 2);
    std::string error;
    machine_ = CreateSdlMachine(options, &error);
    fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    std::rewind(err);
    char line[512] = {};
    stderr_.clear();
    while (std::fgets(line, sizeof line, err)) stderr_ += line;
    std::fclose(err);
    ASSERT_TRUE(machine_) << error;
    machine_->SetMode(0x13);
    std::vector<uint8_t> frame(kFrameBytes, 15);
    machine_->WriteFrame(frame.data());
    Settle();
  }

  // A few tenths of a second of retraces: the server's events are handled, the picture drawn.
  void Settle() {
    const int64_t start = machine_->Ticks();
    while (machine_->Ticks() - start < kTicksPerSecond / 3) {
      // Asked to end (the X server went away), the machine's waits no longer wait.
      if (machine_->QuitRequested()) {
        ADD_FAILURE() << "the machine was asked to end: " << DisplayLoss();
        return;
      }
      machine_->WaitRetraceStart();
    }
  }

  void Xdotool(const std::string& args) {
    ASSERT_EQ(std::system(("DISPLAY=" + server_->Display() + " xdotool " + args).c_str()), 0) << args;
    Settle();
  }
  std::string WindowId() {
    return Output("DISPLAY=" + server_->Display() +
                  " xdotool search --name 'bare x test' | head -n 1 | tr -d '\\n'");
  }

  // The window as the X server has it.
  Box Window() {
    std::istringstream info(Output("DISPLAY=" + server_->Display() + " xwininfo -name 'bare x test'"));
    Box b;
    for (std::string line; std::getline(info, line);) {
      auto value = [&](const char* key, int* out) {
        size_t at = line.find(key);
        if (at != std::string::npos) *out = std::atoi(line.c_str() + at + std::strlen(key));
      };
      value("Absolute upper-left X:", &b.x);
      value("Absolute upper-left Y:", &b.y);
      value("Width:", &b.w);
      value("Height:", &b.h);
    }
    return b;
  }

  // Where the screen shows the white picture, in a screenshot of it all.
  Box Picture() {
    const testsupport::TempFolder folder{"gr-barex-"};
    const std::string path = folder / "screen.png";
    if (std::system(("DISPLAY=" + server_->Display() + " import -window root " + path).c_str()) != 0)
      return {};
    testsupport::Png png;
    if (!testsupport::ReadPng(path, &png)) return {};
    const int w = png.width, h = png.height;
    const uint8_t* rgb = png.rgb.data();
    int x0 = w, y0 = h, x1 = -1, y1 = -1;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const uint8_t* p = rgb + (static_cast<size_t>(y) * w + x) * 3;
        if (p[0] > 128 && p[1] > 128 && p[2] > 128) {
          x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
        }
      }
    }
    if (x1 < 0) return {};
    return Box{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
  }

  // The pixels the screen shows inside `area` (screen coordinates), as 0xRRGGBB.
  std::vector<uint32_t> Shown(const Box& area) {
    const testsupport::TempFolder folder{"gr-barex-"};
    const std::string path = folder / "screen.png";
    std::vector<uint32_t> pixels;
    if (std::system(("DISPLAY=" + server_->Display() + " import -window root " + path).c_str()) != 0)
      return pixels;
    testsupport::Png png;
    if (!testsupport::ReadPng(path, &png)) return pixels;
    const int w = png.width, h = png.height;
    const uint8_t* rgb = png.rgb.data();
    for (int y = area.y; y < area.y + area.h && y < h; ++y) {
      for (int x = area.x; x < area.x + area.w && x < w; ++x) {
        const uint8_t* p = rgb + (static_cast<size_t>(y) * w + x) * 3;
        pixels.push_back(uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2]);
      }
    }
    return pixels;
  }

  // How many of the pixels the screen shows for the picture differ from one full scaling of
  // `frame` through `colours` (null: all black, as in text mode), laid out for the window's real
  // size. Every way of sending changes must leave what a whole drawing would.
  // With `mark`, the window's mark over it where the window puts it.
  size_t PixelsUnlikeAFullScaling(const std::vector<uint8_t>& frame, const uint8_t* colours, bool square,
                                  const window::MarkLines& mark = {}) {
    const Box window = Window();
    const window::PictureLayout layout = window::LayoutPicture(window.w, window.h, square);
    std::vector<uint32_t> want(static_cast<size_t>(layout.dest.w * layout.dest.h), 0);
    if (colours) {
      uint32_t lookup[256];
      for (int i = 0; i < 256; ++i) {
        lookup[i] = uint32_t{Expand6(colours[i * 3])} << 16 | uint32_t{Expand6(colours[i * 3 + 1])} << 8 |
                    Expand6(colours[i * 3 + 2]);
      }
      window::SharpScaler scaler;
      scaler.Configure(kWidth, kHeight, layout.stageW > 0 ? layout.stageW : layout.dest.w,
                       layout.stageH > 0 ? layout.stageH : layout.dest.h, layout.dest.w, layout.dest.h);
      scaler.Scale(frame.data(), lookup, want.data(), layout.dest.w * 4);
      for (uint32_t& p : want) p &= 0xFFFFFFu;  // blended pixels come opaque
      window::DrawMark(mark, window::PlaceMark(mark, window::Rect{0, 0, layout.dest.w, layout.dest.h}),
                       want.data(), layout.dest.w * 4);
    }
    const std::vector<uint32_t> shown =
        Shown(Box{window.x + layout.dest.x, window.y + layout.dest.y, layout.dest.w, layout.dest.h});
    if (shown.size() != want.size()) return want.size();
    size_t wrong = 0;
    for (size_t i = 0; i < want.size(); ++i) wrong += shown[i] != want[i];
    return wrong;
  }

  // The picture must be where the layout puts it for the window's real size.
  void ExpectLaidOutFor(const Box& window) {
    EXPECT_EQ(Window(), window);
    const window::PictureLayout layout = window::LayoutPicture(window.w, window.h, false);
    EXPECT_EQ(Picture(),
              (Box{window.x + layout.dest.x, window.y + layout.dest.y, layout.dest.w, layout.dest.h}));
  }

  std::optional<testsupport::OwnXServer> server_;
  std::optional<testsupport::ScopedEnvironment> environment_;  // the server's display, for SDL
  std::unique_ptr<Machine> machine_;
  std::string stderr_;
};

const Box kScreen{0, 0, 1280, 1024};

// Each change reaches the screen whole, however it is sent: a few boxes of its own, or strips
// across the window through shared memory. The screen must show one full scaling of the frame.
TEST_F(SdlBareXTest, SmallAndWideChangesShowAsAFullDrawingWould) {
  HostOptions options;
  options.scale = 3;
  Open(options);
  uint8_t colours[kPaletteBytes];
  DefaultColours(colours);
  std::vector<uint8_t> frame(kFrameBytes, 15);
  const struct Step {
    const char* name;
    int x0, y0, x1, y1;  // a box given colour `colour`
    uint8_t colour;
  } steps[] = {
      {"a sprite", 100, 50, 116, 66, 4},          {"a single pixel at the edge", 319, 199, 320, 200, 1},
      {"a sprite moved on", 103, 52, 119, 68, 2}, {"wide bands", 0, 20, 320, 140, 9},
      {"all of it", 0, 0, 320, 200, 3},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    for (int y = step.y0; y < step.y1; ++y)
      for (int x = step.x0; x < step.x1; ++x) frame[static_cast<size_t>(y * kWidth + x)] = step.colour;
    machine_->WriteFrame(frame.data());
    Settle();
    EXPECT_EQ(PixelsUnlikeAFullScaling(frame, colours, false), 0u);
  }
}

// The same with the picture drawn in memory shared with the X server (a few changes sent as
// boxes of their own, many as one copy clipped to the changed tiles) and without it (boxes of
// their own and strips), at whole and uneven
// sizes: after each change, told only where the frame was written as a flip tells it, the
// recolouring of a colour a few rows hold, text mode and the picture again, the screen shows
// one full scaling of the frame.
TEST_F(SdlBareXTest, SharedOrNotEveryChangeShowsAsAFullDrawingAtAnySize) {
  struct Size {
    int w, h;
    bool square;
  } sizes[] = {{960, 720, false}, {640, 400, true}, {777, 555, false}};
  enum class Step { kSnow, kScattered, kSprite, kRecolour, kTextMode, kPictureAgain };
  const struct {
    const char* name;
    Step step;
  } steps[] = {{"snow", Step::kSnow},
               {"thousands of pixels scattered all over", Step::kScattered},
               {"a sprite moved", Step::kSprite},
               {"a colour held in a few rows recoloured", Step::kRecolour},
               {"text mode", Step::kTextMode},
               {"the picture again", Step::kPictureAgain}};
  struct Unset {
    ~Unset() { unsetenv("GIFTRELAY_WINDOW_NO_SHM"); }
  } unsetAfter;
  for (const bool shared : {true, false}) {
    SCOPED_TRACE(shared ? "shared with the X server" : "not shared");
    if (shared) {
      unsetenv("GIFTRELAY_WINDOW_NO_SHM");
    } else {
      setenv("GIFTRELAY_WINDOW_NO_SHM", "1", 1);
    }
    for (const Size& size : sizes) {
      SCOPED_TRACE(testing::Message() << size.w << " x " << size.h);
      HostOptions options;
      options.scale = 2;
      options.square = size.square;
      Open(options);
      Xdotool("windowmove " + WindowId() + " 0 0");
      Xdotool("windowsize " + WindowId() + " " + std::to_string(size.w) + " " + std::to_string(size.h));
      ASSERT_EQ(Window(), (Box{0, 0, size.w, size.h}));
      std::mt19937 random(7);
      std::vector<uint8_t> frame(kFrameBytes);
      for (uint8_t& p : frame) p = static_cast<uint8_t>(16 + random() % 64);
      for (int y : {30, 31, 120}) frame[static_cast<size_t>(y * kWidth + 200)] = 250;  // colour 250's rows
      uint8_t colours[kPaletteBytes];
      for (uint8_t& c : colours) c = static_cast<uint8_t>(random() % 64);
      machine_->WriteColours(colours);
      machine_->WriteFrame(frame.data());
      Settle();
      bool picture = true;
      for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        switch (step.step) {
          case Step::kSnow:
            for (int i = 0; i < 300; ++i)
              frame[random() % (kWidth * 70)] = static_cast<uint8_t>(random() % 80);
            break;
          case Step::kScattered:
            for (int i = 0; i < 3000; ++i)
              frame[random() % kFrameBytes] = static_cast<uint8_t>(random() % 80);
            break;
          case Step::kSprite:
            for (int y = 90; y < 106; ++y)
              for (int x = 150; x < 166; ++x) frame[static_cast<size_t>(y * kWidth + x)] = 3;
            break;
          case Step::kRecolour: colours[250 * 3] ^= 0x20; break;
          case Step::kTextMode:
            picture = false;
            machine_->SetMode(0x03);
            break;
          case Step::kPictureAgain:
            picture = true;
            machine_->SetMode(0x13);
            break;
        }
        // As a flip tells it: only the pieces that were written, and the colours only when
        // they changed (a mode set puts back the default ones).
        if (step.step == Step::kRecolour || step.step == Step::kPictureAgain) machine_->WriteColours(colours);
        if (picture) {
          uint8_t* display = dosmem::Window(dosmem::kDisplaySegment);
          FrameChanges written;
          for (uint32_t i = 0; i < kFrameBytes; ++i) {
            if (display[i] != frame[i]) written.MarkBytes(i, 1);
          }
          std::memcpy(display, frame.data(), kFrameBytes);
          machine_->WriteFrame(written);
        }
        Settle();
        const auto* backend = dynamic_cast<const SdlBackend*>(&machine_->backend());
        ASSERT_NE(backend, nullptr);
        if (picture) { EXPECT_EQ(backend->video().SharesPicture(), shared); }
        EXPECT_EQ(PixelsUnlikeAFullScaling(frame, picture ? colours : nullptr, size.square), 0u);
      }
      machine_.reset();
    }
  }
}

// A window off the screen (unmapped, as a window manager does to a minimised one) costs no
// drawing while the game goes on, and shows the latest frame whole once it is back.
TEST_F(SdlBareXTest, AWindowOffTheScreenIsNotDrawnAndComesBackWhole) {
  HostOptions options;
  options.scale = 2;
  Open(options);
  const std::string id = WindowId();
  const auto* backend = dynamic_cast<const SdlBackend*>(&machine_->backend());
  ASSERT_NE(backend, nullptr);
  Xdotool("windowunmap --sync " + id);
  const uint64_t drawings = backend->video().Drawings();
  std::vector<uint8_t> frame(kFrameBytes, 15);
  for (uint8_t colour : {4, 9, 2}) {
    for (int y = 40; y < 120; ++y)
      for (int x = colour * 10; x < colour * 10 + 100; ++x)
        frame[static_cast<size_t>(y * kWidth + x)] = colour;
    machine_->WriteFrame(frame.data());
    Settle();
  }
  EXPECT_EQ(backend->video().Drawings(), drawings);
  Xdotool("windowmap --sync " + id);
  EXPECT_GT(backend->video().Drawings(), drawings);
  uint8_t colours[kPaletteBytes];
  DefaultColours(colours);
  EXPECT_EQ(PixelsUnlikeAFullScaling(frame, colours, false), 0u);
}

TEST_F(SdlBareXTest, AltEnterCoversTheScreenAndComesBack) {
  HostOptions options;
  options.scale = 2;
  Open(options);
  const Box windowed{320, 272, 640, 480};  // centred
  {
    SCOPED_TRACE("opened");
    ExpectLaidOutFor(windowed);
  }
  Xdotool("key alt+Return");
  {
    SCOPED_TRACE("Alt+Enter");
    ExpectLaidOutFor(kScreen);
  }
  Xdotool("key alt+Return");
  {
    SCOPED_TRACE("Alt+Enter again");
    ExpectLaidOutFor(windowed);
  }
  Xdotool("windowsize " + WindowId() + " 800 500");
  {
    SCOPED_TRACE("resized from outside");
    ExpectLaidOutFor(Box{320, 272, 800, 500});
  }
}

TEST_F(SdlBareXTest, FullscreenAtStartCoversTheScreenAndLeavesToTheWindowedSize) {
  HostOptions options;
  options.scale = 3;
  options.fullscreen = true;
  Open(options);
  {
    SCOPED_TRACE("opened");
    ExpectLaidOutFor(kScreen);
  }
  Xdotool("key alt+Return");
  {
    SCOPED_TRACE("Alt+Enter");
    EXPECT_EQ(Window().w, 960);
    EXPECT_EQ(Window().h, 720);
    ExpectLaidOutFor(Window());
  }
  Xdotool("key alt+Return");
  {
    SCOPED_TRACE("Alt+Enter again");
    ExpectLaidOutFor(kScreen);
  }
}

TEST_F(SdlBareXTest, TooLargeAScaleOpensTheLargestThatFitsAndSaysSo) {
  HostOptions options;
  options.scale = 5;
  options.square = true;
  Open(options);
  EXPECT_EQ(Window().w, 1280);
  EXPECT_EQ(Window().h, 800);
  EXPECT_EQ(stderr_,
            std::string(program_invocation_short_name) +
                ": --scale 5 (1600 x 1000) is larger than the screen's 1280 x 1024; using --scale 4\n");
}

// The window's mark ("Paused") is drawn over the scaled picture at once, stays whole while the
// picture changes under it, and goes without a trace; display memory never holds it.
TEST_F(SdlBareXTest, TheMarkIsDrawnOverThePictureNeverIntoIt) {
  struct Unset {
    ~Unset() {
      unsetenv("GIFTRELAY_WINDOW_NO_SHM");
      SDL_ResetHint(SDL_HINT_RENDER_DRIVER);
    }
  } unsetAfter;
  enum class Way { kShared, kSurface, kRenderer };
  for (const Way way : {Way::kShared, Way::kSurface, Way::kRenderer}) {
    SCOPED_TRACE(way == Way::kShared    ? "shared with the X server"
                 : way == Way::kSurface ? "not shared"
                                        : "SDL's renderer");
    if (way == Way::kShared) {
      unsetenv("GIFTRELAY_WINDOW_NO_SHM");
    } else {
      setenv("GIFTRELAY_WINDOW_NO_SHM", "1", 1);
    }
    if (way == Way::kRenderer) SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    for (const int scale : {1, 3}) {
      SCOPED_TRACE(testing::Message() << "scale " << scale);
      HostOptions options;
      options.scale = scale;
      Open(options);
      const auto* backend = dynamic_cast<const SdlBackend*>(&machine_->backend());
      ASSERT_NE(backend, nullptr);
      ASSERT_EQ(backend->video().DrawsOnSurface(), way != Way::kRenderer);
      std::vector<uint8_t> frame(kFrameBytes);
      for (int i = 0; i < kFrameBytes; ++i)
        frame[static_cast<size_t>(i)] = static_cast<uint8_t>(16 + (i / 7) % 40);
      machine_->WriteFrame(frame.data());
      Settle();
      uint8_t colours[kPaletteBytes];
      DefaultColours(colours);
      std::vector<uint8_t> before(kFrameBytes * 3), after(kFrameBytes * 3);
      machine_->RenderRgb(before.data());
      const window::MarkLines paused = {"Paused"};
      machine_->ShowMark("Paused");
      Settle();  // no new frame: a paused program draws none
      EXPECT_EQ(PixelsUnlikeAFullScaling(frame, colours, false, paused), 0u);
      EXPECT_GT(PixelsUnlikeAFullScaling(frame, colours, false), 0u) << "no mark is shown";
      machine_->RenderRgb(after.data());
      EXPECT_EQ(after, before) << "the mark is in display memory";
      // Sprites moving under the mark and across its edges.
      for (const Box& sprite : {Box{0, 0, 16, 16}, Box{20, 8, 30, 12}, Box{40, 15, 8, 30}}) {
        for (int y = sprite.y; y < sprite.y + sprite.h; ++y)
          for (int x = sprite.x; x < sprite.x + sprite.w; ++x) frame[static_cast<size_t>(y * kWidth + x)] = 4;
        machine_->WriteFrame(frame.data());
        Settle();
        EXPECT_EQ(PixelsUnlikeAFullScaling(frame, colours, false, paused), 0u) << sprite;
      }
      machine_->ShowMark("");
      Settle();
      EXPECT_EQ(PixelsUnlikeAFullScaling(frame, colours, false), 0u) << "the mark left a trace";
    }
  }
}

// A key counts from its press inside the window: one held down as the focus came (Escape that
// closed another window) is not typed, nor are the X server's repeats of it, nor its release;
// pressed again inside, it is.
TEST_F(SdlBareXTest, AKeyHeldAsTheFocusComesCountsOnlyFromAPressInTheWindow) {
  HostOptions options;
  options.scale = 2;
  Open(options);
  std::vector<InputEvent> seen;
  machine_->SetInputObserver([&seen](int64_t, const InputEvent& event) {
    if (event.kind == InputEvent::Kind::kTyped || event.kind == InputEvent::Kind::kScanCode)
      seen.push_back(event);
  });
  const std::string game = WindowId();
  // Another program's window to hold the key in.
  const std::string other = Output("DISPLAY=" + server_->Display() +
                                   " sh -c 'xev -geometry 80x80+1180+920 >/dev/null 2>&1 & echo $!'");
  const std::string otherWindow =
      Output("DISPLAY=" + server_->Display() + " xdotool search --sync --name 'Event Tester' | head -n 1");
  struct Held {
    const char* key;    // xdotool's name
    std::string typed;  // what a press inside types
    uint8_t make;       // its scan code
  };
  for (const Held& held :
       {Held{"Escape", "\x1b", 0x01}, Held{"u", "u", 0x16}, Held{"Left", std::string("\0K", 2), 0x4B}}) {
    SCOPED_TRACE(held.key);
    Xdotool("windowfocus --sync " + otherWindow);
    Xdotool(std::string("keydown ") + held.key);
    seen.clear();
    Xdotool("windowfocus --sync " + game);
    // Past the X server's repeat delay, so that its repeats come.
    for (int i = 0; i < 4; ++i) Settle();
    Xdotool(std::string("keyup ") + held.key);
    EXPECT_TRUE(seen.empty()) << seen.size() << " key events from a key held before the focus came";
    EXPECT_EQ(machine_->PollKey(), std::nullopt);
    Xdotool(std::string("key ") + held.key);
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen[0].kind, InputEvent::Kind::kScanCode);
    EXPECT_EQ(seen.back().kind, InputEvent::Kind::kScanCode);
    EXPECT_EQ(seen.back().scanByte & 0x7F, held.make);
    EXPECT_EQ(machine_->PollKey(), held.typed);
  }
  if (!other.empty()) std::system(("kill " + other).c_str());
}

}  // namespace
}  // namespace platform::sdl

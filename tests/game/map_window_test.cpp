// The map in the window: with a record of 10, while the map waits for a key the window shows
// all ten gifts, the picture the same map shows on the headless machine at that wait, not the
// one before its last flip. Read back from the window's own pixels.
#include <SDL2/SDL.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "game/map.h"
#include "host/random.h"
#include "platform/select/machines.h"
#include "tests/game/game_fixture.h"
#include "tests/game/pcx_files.h"
#include "tests/support/sdl_events.h"

namespace {

using testsupport::WindowRgb;

bool AllBlack(const std::vector<uint8_t>& rgb) {
  for (uint8_t c : rgb)
    if (c != 0) return false;
  return true;
}

class MapWindowTest : public GameTest {
 protected:
  void SetUp() override {
    testpics::WriteSolidPcx("valikko.pcx", 320, 200, 11);
    // Colour 255, where markers may go, everywhere.
    std::vector<uint8_t> pixels(64000, 255);
    testpics::WritePcx("kartta.pcx", 320, 200, pixels);
  }

  // The colours the map fades in to, as the title leaves them for the game.
  static void PutGamePalette() {
    for (uint16_t i = 0; i < 768; ++i)
      FbPoke(kGamePaletteSegment, static_cast<uint16_t>(kGamePaletteOffset + i),
             static_cast<uint8_t>(i * 7 % 64));
  }

  testpics::TempDir dir_;
  testsupport::WorkingDirectory inDir_{dir_.path()};
};

TEST_F(MapWindowTest, WhileTheMapWaitsForAKeyTheWindowShowsEveryGift) {
  // The headless machine: the display as the map's wait for a key ends, taken as the key
  // that ends it comes in.
  std::vector<uint8_t> expected(platform::kFrameBytes * 3);
  {
    platform::HostOptions options;
    options.headless = true;
    FbResetProgram(options);
    platform::ScriptedKey key;
    ASSERT_TRUE(platform::KeyFromName("x", &key));
    key.retrace = 5000;
    bool taken = false;
    StartOn(std::make_unique<platform::HeadlessMachine>(
        options, std::vector<platform::ScriptedKey>{key}, [&](int64_t, const platform::InputEvent& event) {
          if (taken || event.kind != platform::InputEvent::Kind::kTyped) return;
          taken = true;
          platform::Current().RenderRgb(expected.data());
        }));
    PutGamePalette();
    host::SeedRandom(3);
    ShowMap(10);
    ASSERT_TRUE(taken);
    ASSERT_FALSE(AllBlack(expected));
    testsupport::CloseProgram();
  }

  setenv("SDL_VIDEODRIVER", "dummy", 0);
  platform::HostOptions options;
  options.square = true;
  options.scale = 1;
  FbResetProgram(options);
  std::string error;
  StartOn(platform::CreateSdlMachine(options, &error));
  ASSERT_EQ(error, "");
  SDL_Window* window = nullptr;
  for (uint32_t id = 1; window == nullptr && id < 4096; ++id) window = SDL_GetWindowFromID(id);
  ASSERT_NE(window, nullptr);
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  ASSERT_NE(surface, nullptr);
  ASSERT_EQ(surface->w * surface->h, platform::kFrameBytes);

  // The map's wait is where the window, no longer black, stops changing for a second (the
  // fade in changes it every retrace, the gifts every five): then the window is looked at,
  // and a key ends the wait.
  std::vector<uint8_t> shown;
  std::thread watcher([&] {
    std::vector<uint8_t> last;
    int steady = 0;
    for (int polls = 0; polls < 400 && steady < 20; ++polls) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      std::vector<uint8_t> now = WindowRgb(surface);
      steady = (now == last && !AllBlack(now)) ? steady + 1 : 0;
      last = std::move(now);
    }
    shown = std::move(last);
    testsupport::TypeKey(SDL_SCANCODE_X, "x");
  });
  PutGamePalette();
  host::SeedRandom(3);
  ShowMap(10);
  watcher.join();
  EXPECT_TRUE(shown == expected) << "the window does not show the map's last picture";
}

}  // namespace

// A fresh program with the headless machine, the library open in mode 13h and the seven
// sprites as small solid blocks: gifts of kinds 1 to 4 in colours 1 to 4 (16 x 16), the elf in
// colour 5 (16 x 32), the small gift in colour 6 (3 x 3) and the cap in colour 7 (12 x 8).
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fb/fb.h"
#include "game/globals.h"
#include "game/play.h"
#include "game/record.h"
#include "platform/dos/dos_memory.h"
#include "platform/headless/headless_machine.h"
#include "platform/machine/platform.h"
#include "tests/support/headless_library_test.h"

class GameTest : public testsupport::HeadlessLibraryTest {
 protected:
  static constexpr uint8_t kGiftColour[5] = {0, 1, 2, 3, 4};
  static constexpr uint8_t kElfColour = 5;
  static constexpr uint8_t kSmallGiftColour = 6;
  static constexpr uint8_t kCapColour = 7;

  void SetUp() override { Start({}); }

  // The machine is made here rather than by FbStartMachine, so that it starts with `keys`.
  void Start(std::vector<platform::ScriptedKey> keys) {
    platform::HostOptions options;
    options.headless = true;
    // A limit far off: menu frames are stepped one by one here, and a spent script would
    // otherwise end the run at the first of them.
    options.maxRetraces = int64_t{1} << 40;
    FbResetProgram(options);
    StartOn(std::make_unique<platform::HeadlessMachine>(options, std::move(keys)));
  }
  // The same on a machine of the test's own, made after FbResetProgram.
  void StartOn(std::unique_ptr<platform::Machine> machine) {
    ASSERT_TRUE(machine);
    platform::SetCurrent(std::move(machine));
    ResetGame();
    ASSERT_NO_FATAL_FAILURE(OpenWithBackBuffer());
    FbSetMode(19);
    FbClear();
    const struct {
      int w, h;
      uint8_t colour;
    } sprites[kSprites] = {{16, 16, 1},        {16, 16, 2},          {16, 16, 3},
                           {16, 16, 4},        {16, 32, kElfColour}, {3, 3, kSmallGiftColour},
                           {12, 8, kCapColour}};
    for (int k = 0; k < kSprites; ++k)
      G.SpriteSeg[k] = MakeBlock(sprites[k].w, sprites[k].h, sprites[k].colour);
  }

  static Segment MakeBlock(int w, int h, uint8_t colour) {
    const Segment seg = FbAllocBlock(static_cast<uint16_t>(w * h + 4));
    FbPokeWord(seg, 0, static_cast<uint16_t>(w));
    FbPokeWord(seg, 2, static_cast<uint16_t>(h));
    for (int i = 0; i < w * h; ++i) FbPoke(seg, static_cast<uint16_t>(4 + i), colour);
    return seg;
  }

  static uint8_t Pixel(int x, int y) { return Back()[y * 320 + x]; }
  static void FillFrame(uint8_t colour) { FbClearColor(colour); }
  // Pixels of `colour` inside the box.
  static int CountIn(int x0, int y0, int w, int h, uint8_t colour) {
    int n = 0;
    for (int y = y0; y < y0 + h; ++y)
      for (int x = x0; x < x0 + w; ++x) n += Pixel(x, y) == colour;
    return n;
  }
  static void QueueKey(const std::string& name) {
    platform::ScriptedKey key;
    ASSERT_TRUE(platform::KeyFromName(name, &key)) << name;
    Machine().QueueKey(key);
  }
};

// SDL keyboard events to the typed-key queue and scan-code bytes, each key once.
#include "platform/window/sdl_input.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace platform::window {
namespace {

// Feeds hand-made SDL events to KeyboardInput and checks both of its outputs: the scan bytes that
// OnKey returns at once, and the typed keys that wait in a queue until Pop takes them. Letters
// reach the queue through OnText, keys such as arrows, Enter and Escape through OnKey, so no key
// is typed twice. The input remembers earlier events, so the order of calls matters and each case
// begins with a new object. The events are passed in directly, so SDL need not be started.
SDL_KeyboardEvent Key(SDL_Scancode scancode, bool down, uint16_t mods = 0, bool repeat = false) {
  SDL_KeyboardEvent key{};
  key.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  key.state = down ? SDL_PRESSED : SDL_RELEASED;
  key.repeat = repeat;
  key.keysym.scancode = scancode;
  key.keysym.mod = mods;
  return key;
}

SDL_TextInputEvent Text(const char* text) {
  SDL_TextInputEvent event{};
  event.type = SDL_TEXTINPUT;
  // The event starts zeroed and its last byte is never written, so the text stays terminated even
  // when it is cut to fit.
  std::strncpy(event.text, text, sizeof event.text - 1);
  return event;
}

// An outcome without scan bytes gives an empty vector; extended keys give two bytes.
std::vector<uint8_t> BytesOf(const KeyOutcome& outcome) {
  return std::vector<uint8_t>(outcome.scanBytes, outcome.scanBytes + outcome.scanCount);
}

// Takes the keys oldest first and leaves the queue empty, so a second call would return nothing.
std::vector<std::string> Drain(KeyboardInput& input) {
  std::vector<std::string> keys;
  while (std::optional<std::string> key = input.Pop()) keys.push_back(*key);
  return keys;
}

// The press gives only its scan byte; the text event queues the letter, with Shift already
// applied. The release is the make code plus 80h: 1Eh becomes 9Eh.
TEST(SdlKeyboardInput, LetterIsQueuedOnceFromItsText) {
  KeyboardInput input;
  EXPECT_EQ(BytesOf(input.OnKey(Key(SDL_SCANCODE_A, true, KMOD_LSHIFT))), std::vector<uint8_t>{0x1E});
  input.OnText(Text("A"));
  EXPECT_EQ(BytesOf(input.OnKey(Key(SDL_SCANCODE_A, false, KMOD_LSHIFT))), std::vector<uint8_t>{0x9E});
  EXPECT_EQ(Drain(input), std::vector<std::string>{"A"});
}

TEST(SdlKeyboardInput, HeldArrowRepeatsAsOnAPc) {
  KeyboardInput input;
  const std::vector<uint8_t> make{0xE0, 0x4B};
  EXPECT_EQ(BytesOf(input.OnKey(Key(SDL_SCANCODE_LEFT, true))), make);
  EXPECT_EQ(BytesOf(input.OnKey(Key(SDL_SCANCODE_LEFT, true, 0, true))), make);
  // Only the second byte gets the release bit, 4Bh to CBh; the E0h prefix stays as it is.
  EXPECT_EQ(BytesOf(input.OnKey(Key(SDL_SCANCODE_LEFT, false))), (std::vector<uint8_t>{0xE0, 0xCB}));
  // The length is given because the string begins with a zero byte, where a plain literal would
  // end.
  const std::string left("\0K", 2);
  EXPECT_EQ(Drain(input), (std::vector<std::string>{left, left}));
}

TEST(SdlKeyboardInput, AltEnterIsTakenWholeByTheMachine) {
  KeyboardInput input;
  EXPECT_EQ(BytesOf(input.OnKey(Key(SDL_SCANCODE_LALT, true, KMOD_LALT))), std::vector<uint8_t>{0x38});
  KeyOutcome press = input.OnKey(Key(SDL_SCANCODE_RETURN, true, KMOD_LALT));
  EXPECT_TRUE(press.toggleFullscreen);
  EXPECT_EQ(press.scanCount, 0);
  // The held key must not toggle again, and must not leak through as an ordinary Enter either.
  KeyOutcome repeat = input.OnKey(Key(SDL_SCANCODE_RETURN, true, KMOD_LALT, true));
  EXPECT_FALSE(repeat.toggleFullscreen);
  EXPECT_EQ(repeat.scanCount, 0);
  // Alt let go first: Enter's release still belongs to the toggle.
  input.OnKey(Key(SDL_SCANCODE_LALT, false));
  // No modifier is set on this event, so the input has to remember from the press that this Enter
  // was taken. A lone release byte would reach the program without its press.
  EXPECT_EQ(input.OnKey(Key(SDL_SCANCODE_RETURN, false)).scanCount, 0);
  EXPECT_FALSE(input.HasKey());
  // A plain Enter afterwards is a key again.
  EXPECT_EQ(BytesOf(input.OnKey(Key(SDL_SCANCODE_RETURN, true))), std::vector<uint8_t>{0x1C});
  EXPECT_EQ(Drain(input), std::vector<std::string>{"\r"});
}

TEST(SdlKeyboardInput, F12IsTakenWholeForAScreenshot) {
  const struct {
    const char* name;
    uint16_t mods;
  } cases[] = {{"alone", 0}, {"with Shift", KMOD_LSHIFT}, {"with Ctrl", KMOD_LCTRL}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new input for each case, so that no held F12 carries over.
    KeyboardInput input;
    KeyOutcome press = input.OnKey(Key(SDL_SCANCODE_F12, true, c.mods));
    EXPECT_TRUE(press.screenshot);
    EXPECT_EQ(press.scanCount, 0);
    KeyOutcome repeat = input.OnKey(Key(SDL_SCANCODE_F12, true, c.mods, true));
    EXPECT_FALSE(repeat.screenshot) << "one picture per press";
    EXPECT_EQ(repeat.scanCount, 0);
    EXPECT_EQ(input.OnKey(Key(SDL_SCANCODE_F12, false, c.mods)).scanCount, 0);
    EXPECT_FALSE(input.HasKey());
  }
  // Its neighbour is still the program's.
  KeyboardInput input;
  EXPECT_EQ(BytesOf(input.OnKey(Key(SDL_SCANCODE_F11, true))), std::vector<uint8_t>{0x57});
  EXPECT_FALSE(input.OnKey(Key(SDL_SCANCODE_F11, false)).screenshot);
}

// One text event holds twenty letters, each queued as a key of its own. The last one kept is "o",
// the fifteenth; "p" to "t" and the Escape after them are dropped, and nothing older is pushed
// out.
TEST(SdlKeyboardInput, FullQueueDropsNewKeysAndKeepsOrder) {
  KeyboardInput input;
  input.OnText(Text("abcdefghijklmnopqrst"));
  input.OnKey(Key(SDL_SCANCODE_ESCAPE, true));
  std::vector<std::string> keys = Drain(input);
  ASSERT_EQ(keys.size(), KeyboardInput::kQueueLimit);
  EXPECT_EQ(keys.front(), "a");
  EXPECT_EQ(keys.back(), "o");
}

TEST(SdlKeyboardInput, KeysWithoutACodeSendNothing) {
  KeyboardInput input;
  EXPECT_EQ(input.OnKey(Key(SDL_SCANCODE_F13, true)).scanCount, 0);
  // A number past SDL's own range must give the same empty outcome as F13, which is a valid
  // scancode without a code here.
  EXPECT_EQ(input.OnKey(Key(static_cast<SDL_Scancode>(SDL_NUM_SCANCODES + 5), true)).scanCount, 0);
  EXPECT_FALSE(input.HasKey());
}

}  // namespace
}  // namespace platform::window

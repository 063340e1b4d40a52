// The keyboard of the window and the page: turns SDL key and text events into the typed-key
// queue and the raw scan-code bytes, each key once.
#pragma once
#include <SDL2/SDL_events.h>

#include <bitset>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>

namespace platform::window {

struct KeyOutcome {
  uint8_t scanBytes[2] = {};  // for the keyboard vector, in order
  int scanCount = 0;
  bool toggleFullscreen = false;
  bool screenshot = false;
};

class KeyboardInput {
 public:
  // Like the BIOS's buffer: keys typed while it is full are lost.
  static constexpr size_t kQueueLimit = 15;

  // SDL_KEYDOWN (repeats included, as a held PC key repeats) and SDL_KEYUP.
  KeyOutcome OnKey(const SDL_KeyboardEvent& key);
  // SDL_TEXTINPUT: the printable characters typed.
  void OnText(const SDL_TextInputEvent& text);

  bool HasKey() const { return !queue_.empty(); }
  std::optional<std::string> Pop();
  // Keys typed by something other than the keyboard (a game controller) join the same queue.
  void Queue(std::string typed);

 private:
  std::deque<std::string> queue_;
  // Keys whose press was taken by the machine (Alt+Enter, F12); their repeats and release go too.
  std::bitset<SDL_NUM_SCANCODES> taken_;
};

}  // namespace platform::window

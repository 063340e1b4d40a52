// Typed keys and scan codes from SDL keyboard events.
#include "platform/window/sdl_input.h"

#include "platform/window/sdl_keys.h"

namespace platform::window {

// Splits key events into window actions, scan bytes and typed strings. Strings from key presses
// and text events share one queue, which Pop empties from the front. A press claimed as a window
// action is marked in taken_, which keeps the key out of the other two outputs until its release.
KeyOutcome KeyboardInput::OnKey(const SDL_KeyboardEvent& key) {
  KeyOutcome outcome;
  SDL_Scancode scancode = key.keysym.scancode;
  if (scancode < 0 || scancode >= SDL_NUM_SCANCODES) return outcome;
  bool down = key.type == SDL_KEYDOWN;
  if (down && IsFullscreenToggle(scancode, key.keysym.mod)) {
    outcome.toggleFullscreen = !key.repeat && !taken_[scancode];
    taken_[scancode] = true;
    return outcome;
  }
  if (down && IsScreenshotKey(scancode)) {
    outcome.screenshot = !key.repeat && !taken_[scancode];
    taken_[scancode] = true;
    return outcome;
  }
  // Alt may be let go before Enter: Enter's repeats still stop here, and its release clears the
  // mark so that the next press counts.
  if (taken_[scancode]) {
    if (!down) taken_[scancode] = false;
    return outcome;
  }
  outcome.scanCount = ScanBytesFor(scancode, down, outcome.scanBytes);
  if (down) {
    if (std::optional<std::string> typed = TypedForKeyDown(scancode, key.keysym.mod)) { Queue(*typed); }
  }
  return outcome;
}

void KeyboardInput::OnText(const SDL_TextInputEvent& text) {
  for (char c : TypedFromText(text.text)) Queue(std::string(1, c));
}

std::optional<std::string> KeyboardInput::Pop() {
  if (queue_.empty()) return std::nullopt;
  std::string key = std::move(queue_.front());
  queue_.pop_front();
  return key;
}

void KeyboardInput::Queue(std::string typed) {
  // When full, the newest string is dropped and those waiting keep their order.
  if (queue_.size() < kQueueLimit) queue_.push_back(std::move(typed));
}

}  // namespace platform::window

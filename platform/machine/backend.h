// What a machine backend does for the PC model: show a frame, tell the time, sleep, and hand
// over input as it arrives. Everything a PC is (display memory, colour table, retrace clock,
// keyboard, mouse driver, screenshots, run limits) lives in the PC model above this seam, so a
// new backend only has to do these few things.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "platform/dos/frame_changes.h"

namespace platform {

struct InputEvent {
  enum class Kind {
    kTyped,     // a typed key: 1 character, or 0 and the PC scan code of an extended key
    kScanCode,  // one raw byte for the keyboard vector: make, break (| 0x80) or the E0h prefix
    kPointer,   // the pointer moved to (x, y) in mouse driver units
    kButton,    // mouse button bit `buttons` went down (`down`) or up
    kQuit,      // the user asked to end the program (window closed)
    kInputEnd,  // no input will ever come again (a key script has run out)
  };
  static InputEvent Of(Kind kind) {
    InputEvent event;
    event.kind = kind;
    return event;
  }
  static InputEvent Typed(std::string typed) {
    InputEvent event = Of(Kind::kTyped);
    event.typed = std::move(typed);
    return event;
  }
  static InputEvent Scan(uint8_t byte) {
    InputEvent event = Of(Kind::kScanCode);
    event.scanByte = byte;
    return event;
  }
  static InputEvent Pointer(int16_t x, int16_t y) {
    InputEvent event = Of(Kind::kPointer);
    event.x = x;
    event.y = y;
    return event;
  }
  static InputEvent Button(int16_t bit, bool down) {
    InputEvent event = Of(Kind::kButton);
    event.buttons = bit;
    event.down = down;
    return event;
  }
  Kind kind = Kind::kTyped;
  std::string typed;
  uint8_t scanByte = 0;
  int16_t x = 0, y = 0, buttons = 0;
  bool down = false;
};

class Backend {
 public:
  virtual ~Backend() = default;
  // The display as it is now: 64,000 colour indices and 768 six-bit colour values. `picture`
  // is false in text mode, which has no picture of ours to show. The pointers stay valid for
  // the backend's life, so it may show them again (a window that was uncovered). `changed`
  // holds the parts of the frame that may differ from the one last presented (all of it after
  // a mode set or a colour change), for a backend that shows only what changed.
  virtual void Present(const uint8_t* frame, const uint8_t* colours, bool picture,
                       const FrameChanges& changed) = 0;
  // Ticks of 1/70086 s since the machine started.
  virtual int64_t Now() = 0;
  // The time of day (seconds since midnight, whole hundredths) the clock shows at `ticks`.
  virtual double TimeOfDay(int64_t ticks) = 0;
  // Sleeps until Now() reaches `ticks`; returns earlier on a quit request, and on input when
  // `wakeOnInput`. Never spins.
  virtual void SleepUntil(int64_t ticks, bool wakeOnInput) = 0;
  virtual std::optional<InputEvent> NextEvent() = 0;
  // A request to end the program from outside (window closed, SIGINT, SIGTERM).
  virtual bool QuitRequested() = 0;
  // The program moved the mouse pointer (driver units); a window moves the visible pointer.
  virtual void MovePointer(int16_t x, int16_t y) = 0;
  // The program's status changed ("paused", or "" for none); a window shows it in its title, a
  // page beside the picture. The picture itself stays as the program draws it.
  virtual void ShowStatus(const std::string& /*status*/) {}
  // A few words a window draws over its picture while they hold ("Paused", "Demo"; "" for
  // none; lines apart at "\n"). They are the window's own: display memory, screenshots,
  // traces and GIFs never hold them.
  virtual void ShowMark(const std::string& /*mark*/) {}
  // The program's state in a few words ("Menu"), for those who cannot see the picture: a page
  // says them on its screen-reader line; a window has nowhere to say them.
  virtual void Announce(const std::string& /*words*/) {}
  // The program is ending: a display that went away unnoticed since it was last drawn on is
  // found now (NoteDisplayLoss), so that the end says so.
  virtual void CheckDisplay() {}
  // The program's first game starts: the part of a run that a replay shows begins here.
  virtual void StartShowing() {}
  // A game starts at `retrace`, the player's (`playersGame`) or a demo; a page learns where
  // each game of a run starts from it, and whether a game of the player's is under way.
  virtual void GameStarts(int64_t /*retrace*/, bool /*playersGame*/) {}
  // A game the player played has ended; `recording` replays the run up to it and a little
  // beyond. A page offers to share it and to watch it.
  virtual void GameEnded(const std::string& /*recording*/) {}
};

}  // namespace platform

// Telling the keys pressed in the window from those held down as the focus came to it.
#include "platform/sdl/sdl_outside_keys.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>
#endif

namespace platform::sdl {

// Drop sees each X event before the SDL events that come of it, notes whether it pressed a held
// key, and judges the key and text events that follow by that note. SDL keeps these system events
// off by default; without this call held_ stays empty and no key is dropped.
void OutsideKeys::Watch() { SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE); }

bool OutsideKeys::Drop(const SDL_Event& event) {
  switch (event.type) {
    case SDL_SYSWMEVENT: {
#if defined(SDL_VIDEO_DRIVER_X11)
      const SDL_SysWMmsg* message = event.syswm.msg;
      if (!message || message->subsystem != SDL_SYSWM_X11) return true;
      const XEvent& x = message->msg.x11.event;
      // Both notes last only until the next X event, so a keymap counts only directly after the
      // focus.
      pressOfHeld_ = false;
      const bool focusCame = focusCame_;
      focusCame_ = false;
      auto take = [this](const char* keys) {
        // One bit per key, lowest first: code 38 is bit 6 of byte 4.
        for (int code = 0; code < 256; ++code) held_[code] = (keys[code / 8] >> (code % 8)) & 1;
      };
      if (x.type == FocusIn && x.xfocus.mode != NotifyGrab && x.xfocus.mode != NotifyUngrab) {
        // The keys down now; the keymap event that follows the focus says it exactly.
        char keys[32] = {};
        XQueryKeymap(x.xfocus.display, keys);
        take(keys);
        focusCame_ = true;
      } else if (x.type == KeymapNotify && focusCame) {
        take(x.xkeymap.key_vector);
      } else if (x.type == KeyPress) {
        pressOfHeld_ = held_[x.xkey.keycode & 255];
      } else if (x.type == KeyRelease) {
        held_[x.xkey.keycode & 255] = false;
      }
#endif
      return true;
    }
    case SDL_KEYDOWN: {
      const SDL_Scancode code = event.key.keysym.scancode;
      if (code < 0 || code >= SDL_NUM_SCANCODES) return false;
      // The mark outlasts pressOfHeld_: the X release clears that before SDL's key-up arrives,
      // which must be dropped too.
      if (pressOfHeld_) dropping_[code] = true;
      return dropping_[code];
    }
    case SDL_KEYUP: {
      const SDL_Scancode code = event.key.keysym.scancode;
      if (code < 0 || code >= SDL_NUM_SCANCODES || !dropping_[code]) return false;
      dropping_[code] = false;
      return true;
    }
    case SDL_TEXTINPUT: return pressOfHeld_;
    default: return false;
  }
}

}  // namespace platform::sdl

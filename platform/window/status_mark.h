// The window's own mark over its picture: a few short lines ("Paused", "Demo", a replay's speed
// and keys) at the top of the picture, in the middle, on a dark box (a program keeps what it
// shows all the time in its corners). It is drawn in the window only,
// never in display memory, so screenshots, traces and GIFs do not show it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/window/layout.h"

namespace platform::window {

// The lines of a mark; none for no mark.
using MarkLines = std::vector<std::string>;

// The lines of `text`, apart at "\n"; none for "".
MarkLines MarkLinesOf(const std::string& text);

struct MarkPlace {
  Rect box;       // in output pixels; empty for no mark
  int scale = 1;  // output pixels across (and down) a pixel of the font
  bool operator==(const MarkPlace&) const = default;
};

// Where the mark goes in a picture laid out at `picture` (output pixels): inside it, a little
// below its top edge and across its middle, its letters larger in a larger picture.
MarkPlace PlaceMark(const MarkLines& lines, const Rect& picture);

// Draws the mark into 32-bit pixels (0x00RRGGBB, the scaler's) in rows `pitch` bytes apart,
// where PlaceMark put it: white letters on a dark box that hides what is under it, so that the
// mark drawn again over a part of the picture drawn anew comes out the same.
void DrawMark(const MarkLines& lines, const MarkPlace& place, uint32_t* pixels, int pitch);

}  // namespace platform::window

// The window's mark over its picture, drawn by each of the window's ways of drawing.
#include <SDL2/SDL.h>

#include "platform/sdl/sdl_video.h"

namespace platform::sdl {

using window::DrawMark;
using window::MarkLines;
using window::MarkPlace;
using window::PlaceMark;

void Video::SetMark(MarkLines lines) {
  if (lines == mark_) return;
  mark_ = std::move(lines);
  // What was under the old mark is drawn anew, and the new one over it.
  redraw_ = true;
}

void Video::MarkOnSurface(uint8_t* pixels, int pitch, const PictureLayout& layout, bool wholeWindow,
                          std::vector<SDL_Rect>* sent) {
  const MarkPlace place =
      PlaceMark(mark_, window::Rect{layout.dest.x, layout.dest.y, layout.dest.w, layout.dest.h});
  const window::Rect& box = place.box;
  if (box.w <= 0) return;
  const SDL_Rect area{box.x, box.y, box.w, box.h};
  bool covered = wholeWindow;
  for (const SDL_Rect& r : *sent) covered = covered || SDL_HasIntersection(&r, &area);
  // Drawn again only where the picture was drawn over it; the same mark comes out the same.
  if (!covered) return;
  DrawMark(mark_, place, reinterpret_cast<uint32_t*>(pixels), pitch);
  if (!wholeWindow) sent->push_back(area);
}

void Video::MarkWithRenderer(const PictureLayout& layout) {
  const MarkPlace place =
      PlaceMark(mark_, window::Rect{layout.dest.x, layout.dest.y, layout.dest.w, layout.dest.h});
  const window::Rect& box = place.box;
  if (box.w <= 0) return;
  if (!markTexture_ || markFor_ != mark_ || markPlace_ != place) {
    if (markTexture_) SDL_DestroyTexture(markTexture_);
    markTexture_ =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, box.w, box.h);
    if (!markTexture_) return;
    // Drawn at the texture's own corner, then opaque.
    MarkPlace local = place;
    local.box.x = local.box.y = 0;
    std::vector<uint32_t> pixels(static_cast<size_t>(box.w) * box.h, 0);
    DrawMark(mark_, local, pixels.data(), box.w * 4);
    for (uint32_t& p : pixels) p |= 0xFF000000u;
    SDL_UpdateTexture(markTexture_, nullptr, pixels.data(), box.w * 4);
    markFor_ = mark_;
    markPlace_ = place;
  }
  const SDL_Rect area{box.x, box.y, box.w, box.h};
  SDL_RenderCopy(renderer_, markTexture_, nullptr, &area);
}

}  // namespace platform::sdl

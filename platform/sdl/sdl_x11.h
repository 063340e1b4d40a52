// What SDL does not say about a window on an X server: its real size, and whether a window
// manager runs. Without one, nobody carries out a fullscreen request, yet SDL counts the
// window as changed: the picture would be laid out for a size the window never got.
#pragma once
#include <SDL2/SDL_video.h>

namespace platform::sdl {

// The window's size as the X server has it; false when the window is not on X.
bool X11WindowSize(SDL_Window* window, int* w, int* h);
// True on an X server where no window manager has announced itself (a bare X server).
bool X11WithoutWindowManager(SDL_Window* window);

}  // namespace platform::sdl

// What SDL does not say about a window on an X server: its real size, and whether a window
// manager runs. Without one, nobody carries out a fullscreen request, yet SDL counts the
// window as changed: the picture would be laid out for a size the window never got.
#pragma once
#include <SDL2/SDL_video.h>

#include <string>

namespace platform::sdl {

// The window's size as the X server has it; false when the window is not on X.
bool X11WindowSize(SDL_Window* window, int* w, int* h);
// True on an X server where no window manager has announced itself (a bare X server).
bool X11WithoutWindowManager(SDL_Window* window);

// Watches the connection to the X server the window is on. When the server goes away (killed,
// a logout, a dropped remote link), Xlib's own handling would end the program from inside the
// call that found out, and the teardown would call the dead connection again and again; here
// the loss is only noted, and the call returns, so that the program can end itself in order.
// Does nothing for a window that is not on X.
void WatchX11Connection(SDL_Window* window);
// "" while the connection lives; once it is lost, the display's name (":0", "host:10.0").
const std::string& X11ConnectionLost();
// True once a request failed because another program destroyed the watched window.
bool X11WindowDestroyed();

}  // namespace platform::sdl

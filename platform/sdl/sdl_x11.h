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
// What the program says once the watched display went away: "lost the display :0 (its X server
// went away)" or "lost its window (another program destroyed it)"; "" while neither happened.
std::string X11Loss();
// Asks the X server about the window and waits for the answer: a server that went away, or a
// window another program destroyed, is noted now rather than at the next drawing.
void X11Ask(SDL_Window* window);
// On while the program, having saved what it keeps, closes the window: a loss found then, in
// whatever call finds it, ends the process at once with the one line and status 1. Taking the
// window down waits on the X server, which a dead connection would spin in for ever and a
// destroyed window never answers.
void X11EndAtOnceOnLoss(bool on);

}  // namespace platform::sdl

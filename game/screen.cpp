// Fades and the request to end from outside.
#include "game/screen.h"

#include "fb/fb.h"
#include "game/globals.h"
#include "platform/machine/platform.h"

bool QuitAsked() { return platform::HasCurrent() && platform::Current().QuitRequested(); }

void StopIfQuitAsked() {
  if (QuitAsked()) throw QuitFromOutside{};
}

// A fade lasts 64 retraces, most of a second; an end asked for from outside does not wait for it.
void FadeOutScreen() {
  StopIfQuitAsked();
  FbFadeOut(1);
}

void FadeInScreen() {
  StopIfQuitAsked();
  FbFadeIn(1, kGamePaletteSegment, kGamePaletteOffset);
}

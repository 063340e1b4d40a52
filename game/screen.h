// Screen changes and the outside world's request to end: fades that are skipped once the
// program is asked to end, and the check that turns that request into the shutdown.
#pragma once

// Thrown when the window is closed or SIGINT/SIGTERM arrives; the state machine catches it
// and ends through the shutdown steps.
struct QuitFromOutside {};

bool QuitAsked();
// Throws QuitFromOutside when an end has been asked for.
void StopIfQuitAsked();

void FadeOutScreen();
void FadeInScreen();

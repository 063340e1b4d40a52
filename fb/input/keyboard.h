// Which keys are held down now: a scan-code table kept by a handler on the raw keyboard events.
// Part of the library: it needs FbOpen first and keeps its table in the library's one state.
//
// Keys are named by their scan codes, set 1 make codes as the keyboard sends them (Escape 1,
// Enter 28, the left arrow 75 after its E0h prefix, ...): a make code 0..127 marks its key as
// held, its break code (the make code + 80h) marks it released. Typed keys (FbReadKey) are a
// queue of their own, not affected by the table.
#pragma once
#include <cstdint>

// Hooks the handler on the keyboard vector, with every key marked released, and sets
// kFbStatusKeyboard. The handler passes every event on to the handler that was there before,
// so typed keys still arrive. Does nothing before FbOpen, or when the handler is already
// hooked (the table is then kept). FbShutdown (and so FbClose) unhooks it and puts the earlier
// vector back.
void KbInstall();
// 1 while the key of `scanCode` (0..255) is held down, else 0; 0 too for a code outside
// 0..255, before KbInstall or after FbShutdown. Changes nothing.
int16_t KbKeyDown(int16_t scanCode);

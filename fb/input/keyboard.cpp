// The scan-code table: a handler on the raw keyboard events that notes which keys are held and
// passes every event on to the handler that was there before it.
#include "fb/input/keyboard.h"

#include <cstring>

#include "fb/fb_internal.h"
#include "platform/machine/platform.h"

namespace {

uint32_t OwnVector();

// Entered for every raw event byte while its vector is installed; called by nothing else.
void KbHandler(uint8_t eventByte) {
  // Break codes, and the E0h/E1h prefixes with them, clear the entry of their make code.
  if (eventByte < 0x80) {
    gFb.KeyTable[eventByte] = 1;
  } else {
    gFb.KeyTable[eventByte - 0x80] = 0;
  }
  // A saved vector naming this handler (state reset while the vector stayed hooked) would
  // chain back into itself for ever.
  if (gFb.KbSavedVector != OwnVector()) platform::ChainKeyboard(gFb.KbSavedVector, eventByte);
}

// Registering the same handler again gives the same address, so it is asked for once.
uint32_t OwnVector() {
  static const uint32_t vector = platform::RegisterKeyboardHandler(&KbHandler);
  return vector;
}

}  // namespace

void KbInstall() {
  if (!FbReady() || gFb.KeyboardInstalled) return;
  std::memset(gFb.KeyTable, 0, sizeof gFb.KeyTable);
  platform::Machine& machine = platform::Current();
  gFb.KbSavedVector = machine.KeyboardVector();
  machine.SetKeyboardVector(OwnVector());
  gFb.KeyboardInstalled = 1;
}

int16_t KbKeyDown(int16_t scanCode) {
  if (!FbReady() || !gFb.KeyboardInstalled) return 0;
  // The table has entries 0..255 only.
  if (scanCode < 0 || scanCode > 255) return 0;
  return gFb.KeyTable[scanCode];
}

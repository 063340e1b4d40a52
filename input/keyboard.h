// Which keys are held down now: a scan-code table kept by a handler on the raw keyboard events.
#pragma once
#include <cstdint>

void KbInstall();
int16_t KbKeyDown(int16_t scanCode);

// The library's single state record.
#include "fb/fb_state.h"

FbState gFb;

void ResetFbState() { gFb = FbState{}; }

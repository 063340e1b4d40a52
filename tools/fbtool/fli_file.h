// What fbtool says about an FLI file: whether it is one the player plays, and `info`'s account
// of it, both from the library's examination.
#pragma once
#include <cstdint>
#include <string>

#include "fb/fb.h"

namespace fbtool {

// True when `path` is to be explained as an animation: its type word, as the examination `e` of
// it read it, says FLI (AF11h) or the later variant (AF12h), or its name ends in .fli or .flc.
bool LooksLikeAnimation(const std::string& path, const FliExamination& e);

// The one line for a type word the player does not play, "" for AF11h.
std::string AnimationTypeProblem(uint16_t magic);

// `fbtool info` of the animation `path`, from the examination `e` of it: the header, then each
// frame of a pass as the player walks it. The exit status: 0 when the player plays every frame,
// else 1 after one line on standard error.
int ExplainAnimation(const std::string& path, const FliExamination& e);

}  // namespace fbtool

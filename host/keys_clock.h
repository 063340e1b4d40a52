// Typed keys, the time of day, waiting and the program's status, from the machine it runs on.
#pragma once
#include <cstdint>
#include <string>

namespace host {

// Programs read keys and wait through the library (FbReadKey, FbSleep), which comes here.
// Keys. "" when none is waiting; otherwise 1 character, or "\0" + scan code for extended keys.
std::string PollKey();
std::string UpperCase(const std::string& s);
// Takes every key waiting in the queue, so that the next key read is one typed after this.
void DropQueuedKeys();

// Seconds since midnight, in hundredths, from the machine's clock; falls back to 0 at midnight.
float SecondsTimer();
// n > 0: n seconds or until a key is queued; n = 0: until a key is queued. The key stays queued.
void SleepOrKey(int32_t seconds);

// The program is where, without another key, it would only repeat itself (`where` says where,
// for the one line of a run that ends there): a scripted run whose keys are all spent ends
// here with the run-limit status; any other run goes on at once.
void AtRest(const std::string& where);

// A word on how the game stands ("paused"; "" for none), for the machine to show beside the
// program's title (a window's title bar). The picture is not touched.
void ShowStatus(const std::string& status);
// A few words the window draws over the picture while they hold ("Paused", "Demo"; "" for
// none). Display memory, and so every screenshot, trace and GIF, is not touched.
void ShowMark(const std::string& mark);
// The game's state in a few words ("Menu"), for those who cannot see the picture: a page says
// them on its screen-reader line. Nothing drawn, traced or recorded changes.
void Announce(const std::string& words);

}  // namespace host

// The record's game: the recording of the game that set the record, kept beside the record as
// "enkka.rec", so that the record can be watched as it was set.
#pragma once
#include <string>

constexpr const char* kRecordGameFile = "enkka.rec";

// The run has just set a new record: keeps its recording so far, ended with the end of the run
// a little later (`ending`: now, as the program is ending), in place of the last one. Written
// whole or not at all. Nothing in a replay, or when the record itself cannot be kept. Called
// by SaveRecord under the record file's lock, when the record stored is this run's.
void KeepRecordGame(bool ending);
// The run so far as a recording that ends the run by itself, after the map of the game just
// ended (`ending`: now, as the program is ending).
std::string GameRecording(bool ending);
// A game the player played has just ended: the machine may offer its recording (the page's
// "Share this game"). Nothing in a replay.
void OfferPlayedGame();

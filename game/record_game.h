// The record's game: the recording of the game that set the record, kept beside the record as
// "enkka.rec", so that the record can be watched as it was set.
#pragma once
#include <string>

constexpr const char* kRecordGameFile = "enkka.rec";

// The run has just set a new record: keeps its recording so far, ended with the end of the run
// a little later (`ending`: now, as the program is ending), in place of the last one. Written
// whole or not at all. Nothing in a replay, or when the record itself cannot be kept.
void KeepRecordGame(bool ending);

// The record file "enkka.dat": one 16-bit little-endian Record at offset 0.
#pragma once
#include <functional>
#include <string>

constexpr const char* kRecordFile = "enkka.dat";

// A missing file leaves Record as it is and is not created; only a save makes it.
void LoadRecord();
// Writes Record and puts it on the disk; nothing once the record has been found unkeepable.
// `keepBeside`, when given, runs while the record file is still locked, and only when the
// record stored is now this run's own (it raised the stored one, or made the file): what is
// kept beside the record (its game) then always belongs to the record stored, however many
// games in the folder end at once.
void SaveRecord(const std::function<void()>& keepBeside = nullptr);
// False once the game has said that the record cannot be kept.
bool RecordKeepable();
// Forget the warning state, for a fresh run.
void ResetRecordWarning();
// The folder that holds the record file; "" (the start) for the working folder. A folder that
// is not there yet is made by the first save, so a run that saves nothing makes nothing.
void SetRecordFolder(const std::string& folder);
// `name` in the folder of the record file, for the files kept beside it.
std::string BesideRecord(const std::string& name);

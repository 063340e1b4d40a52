// The record file "enkka.dat": one 16-bit little-endian Record at offset 0.
#pragma once

constexpr const char* kRecordFile = "enkka.dat";

void LoadRecord();
void SaveRecord();
// False once the game has said that the record cannot be kept.
bool RecordKeepable();
// Forget the warning state, for a fresh run.
void ResetRecordWarning();

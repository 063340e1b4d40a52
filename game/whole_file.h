// A file written whole or not at all.
#pragma once
#include <string>

// Makes the file `name` hold exactly `bytes`, or leaves the name as it was: the bytes are
// written to a temporary file in the same folder and put on the disk (fsync) before that file
// takes the name, so a full disk, a crash or a kill never leaves a part of them under it.
// CreateOnly never replaces anything the name holds (not even a link to nowhere): Exists then.
// Replace puts the new file in place of what the name held (a link itself, not its target).
// Unless Written, errno tells why.
enum class WholeFileMode { CreateOnly, Replace };
enum class WholeFile { Written, Exists, Failed };
WholeFile WriteFileWhole(const std::string& name, const std::string& bytes, WholeFileMode mode);

// Removes what killed saves of `name` left behind: the temporaries ".LEAF.XXXXXX" beside it
// that no save is writing now. One a save is writing is locked by it, and one just made or
// just closed is young, so only a file both unlocked and older than a minute goes.
void RemoveStaleTemporaries(const std::string& name);

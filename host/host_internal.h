// Pieces of host state that the reset to a fresh program reaches across files.
#pragma once

namespace host {

void ResetRandomState();

}  // namespace host

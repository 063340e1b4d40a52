// Back to the host state a freshly started program has.
#pragma once

namespace host {

// Back to a fresh program's host state (the random seed), for each run's start and for tests.
void ResetHost();

}  // namespace host

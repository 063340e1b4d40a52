// Back to the host state a freshly started program has.
#include "host/reset_host.h"

#include "host/random.h"

namespace host {

void ResetHost() { ResetRandomState(); }

}  // namespace host

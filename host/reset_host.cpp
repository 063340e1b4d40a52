// Back to the host state a freshly started program has.
#include "host/host.h"
#include "host/host_internal.h"

namespace host {

void ResetHost() { ResetRandomState(); }

}  // namespace host

// The host's heap as the library sees it: free bytes, and resizing it against DOS memory.
#include "host/heap.h"

#include "platform/dos/dos_memory.h"

namespace host {

int32_t HostFreeMemory() {
  return static_cast<int32_t>(static_cast<int64_t>(dosmem::HeapSize()) - dosmem::HeapUsed());
}

int32_t ReserveMemory(int32_t delta) { return static_cast<int32_t>(dosmem::ResizeHeap(delta)); }

}  // namespace host

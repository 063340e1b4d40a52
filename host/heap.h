// The host's heap as the library sees it: free bytes, and resizing it against DOS memory.
#pragma once
#include <cstdint>

namespace host {

int32_t HostFreeMemory();
int32_t ReserveMemory(int32_t delta);

}  // namespace host

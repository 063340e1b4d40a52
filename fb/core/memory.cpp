// Programs' window on the emulated memory.
#include "fb/memory.h"

#include "platform/dos/dos_memory.h"

// Thin forwarding to the emulated DOS memory, with no FbReady test in any of these calls.
uint8_t FbPeek(uint16_t segment, uint16_t offset) { return dosmem::Peek(segment, offset); }
// In the back buffer a pixel's offset is y * 320 + x, so (160, 100) is 32160.
void FbPoke(uint16_t segment, uint16_t offset, uint8_t value) { dosmem::Poke(segment, offset, value); }
uint16_t FbPeekWord(uint16_t segment, uint16_t offset) { return dosmem::PeekWord(segment, offset); }
void FbPokeWord(uint16_t segment, uint16_t offset, uint16_t value) {
  dosmem::PokeWord(segment, offset, value);
}
// The caller's `dst` must have room for `count` bytes.
void FbReadMemory(uint16_t segment, uint16_t offset, void* dst, uint32_t count) {
  dosmem::Read(segment, offset, dst, count);
}
void FbWriteMemory(uint16_t segment, uint16_t offset, const void* src, uint32_t count) {
  dosmem::Write(segment, offset, src, count);
}

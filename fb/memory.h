// Reading and writing the emulated memory the library lives in, for programs built on it.
// Offsets wrap inside the segment's 65,536-byte window, as every library operation's do.
#pragma once
#include <cstdint>

uint8_t FbPeek(uint16_t segment, uint16_t offset);
void FbPoke(uint16_t segment, uint16_t offset, uint8_t value);
uint16_t FbPeekWord(uint16_t segment, uint16_t offset);
void FbPokeWord(uint16_t segment, uint16_t offset, uint16_t value);
void FbReadMemory(uint16_t segment, uint16_t offset, void* dst, uint32_t count);
void FbWriteMemory(uint16_t segment, uint16_t offset, const void* src, uint32_t count);

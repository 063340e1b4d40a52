// What every fuzz target's AddressSanitizer keeps of freed memory, linked into each target. Each
// input is run and freed within one call, so a freed block is looked at again, if at all, within
// that call: a quarantine of 16 MB still catches every such use, where the default 256 MB (and
// the allocator's caches it keeps filled) makes a long run's memory grow to 600 MB and more.
extern "C" __attribute__((used)) const char* __asan_default_options() { return "quarantine_size_mb=16"; }

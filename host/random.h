// The program's random numbers.
#pragma once

namespace host {

// Uniform in [0, 1): never 1.0, also once stored as a single.
float Random();
void SeedRandom(double seed);

// Back to the state a fresh program starts with, for the host's reset (host/reset_host.h).
void ResetRandomState();

}  // namespace host

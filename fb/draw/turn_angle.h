// The cosine and sine a turned image is placed by: each worked out in the extended format and
// then rounded to single precision.
#pragma once

namespace fbdraw {

struct CosineSine {
  float cosine, sine;
};

// cos(angle) and sin(angle) computed in long double, each rounded to float. The same floats
// come from a double computation almost always, at a fraction of the cost; only where a double
// result lies too near the middle between two floats to say which way the extended one rounds
// is the extended computation done.
CosineSine RoundedCosineSine(float angle);

}  // namespace fbdraw

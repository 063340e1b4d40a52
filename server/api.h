// The record table's HTTP API under /api/v1, and /healthz: routes on a cpp-httplib server.
#pragma once
#include <httplib.h>

#include <string>

#include "server/rate_limit.h"
#include "server/storage.h"
#include "server/submission.h"
#include "server/verifier_pool.h"

namespace server {

struct ApiSettings {
  std::string allowOrigin;  // CORS: the one other origin whose pages may call the API
  bool trustProxy = false;  // the client's address from X-Forwarded-For
  int rate = 10;            // submissions a minute per address
  SubmissionLimits limits;
};

struct Api {
  Storage& storage;
  VerifierPool& verifier;
  ApiSettings settings;
  RateLimit rateLimit{settings.rate};
};

// The body of every refusal: {"error": "one line"}.
std::string ErrorBody(const std::string& error);
// Adds the API's routes, its answers to errors and its headers to `http`.
void AddApiRoutes(httplib::Server& http, Api& api);

}  // namespace server

// An environment variable set (or unset) for an object's life, then put back as it was, for
// tests of code that reads the environment itself.
#pragma once
#include <stdlib.h>

#include <optional>
#include <string>

namespace testsupport {

class ScopedEnvironment {
 public:
  // `value` null: the variable is unset meanwhile.
  ScopedEnvironment(const char* name, const char* value) : name_(name) {
    if (const char* before = ::getenv(name)) before_ = before;
    if (value != nullptr)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  }
  ~ScopedEnvironment() {
    if (before_)
      ::setenv(name_.c_str(), before_->c_str(), 1);
    else
      ::unsetenv(name_.c_str());
  }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  std::string name_;
  std::optional<std::string> before_;
};

}  // namespace testsupport

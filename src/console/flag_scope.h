// A flag raised for as long as a scope lasts.
#pragma once

namespace zarn {

// Raises `flag` now and lowers it when the scope ends, also when it ends by
// an exception (ProgramExit unwinds through handlers and waits).
class FlagScope {
 public:
  explicit FlagScope(bool& flag) : flag_(flag) { flag_ = true; }
  ~FlagScope() { flag_ = false; }
  FlagScope(const FlagScope&) = delete;
  FlagScope& operator=(const FlagScope&) = delete;

 private:
  bool& flag_;
};

}  // namespace zarn

#pragma once
// The simulator behind a gate that tests close: the listing can fail, and paths that contain
// a given text are refused as a hidraw node without permission would be.

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "hid/linux/hidraw_backend.h"
#include "sim/sim_backend.h"

namespace whz::test {

class GateBackend : public HidBackend {
 public:
  explicit GateBackend(std::shared_ptr<SimBackend> sim) : sim_(std::move(sim)) {}
  bool Enumerate(std::vector<std::string>& paths) override {
    if (failListing) return false;
    return sim_->Enumerate(paths);
  }
  bool Owns(const std::string& path) const override { return sim_->Owns(path); }
  std::unique_ptr<HidConnection> Open(const std::string& path, bool forRead, bool forWrite,
                                      std::string* why) override {
    if (!refused.empty() && path.find(refused) != std::string::npos) {
      if (why != nullptr) *why = HidrawPermissionHint("/dev/hidraw9");
      return nullptr;
    }
    return sim_->Open(path, forRead, forWrite, why);
  }
  std::atomic<bool> failListing{false};
  std::string refused;  // paths containing this are refused

 private:
  std::shared_ptr<SimBackend> sim_;
};

}  // namespace whz::test

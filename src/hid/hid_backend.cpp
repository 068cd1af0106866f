/*
 * Keeps the process-wide list of back ends in a function-local static. The hidraw back end is
 * therefore created on first use, and SetHidBackends can replace the whole list.
 */
#include "hid/hid_backend.h"

#include "hid/linux/hidraw_backend.h"

namespace whz {
namespace {

std::vector<std::shared_ptr<HidBackend>>& Registry() {
  static std::vector<std::shared_ptr<HidBackend>> backends{MakeHidrawBackend()};
  return backends;
}

}  // namespace

void SetHidBackends(std::vector<std::shared_ptr<HidBackend>> backends) {
  Registry() = std::move(backends);
}

void AddHidBackend(std::shared_ptr<HidBackend> backend) { Registry().push_back(std::move(backend)); }

const std::vector<std::shared_ptr<HidBackend>>& HidBackends() { return Registry(); }

}  // namespace whz

/*
 * Decides one enumerated path in stages that stop at the first failure. Its identity must be
 * supported, a slot must still be free, the interface must open, and its real vendor, product,
 * usage page and usage must then claim a slot. The probe is closed after the claim attempt.
 */
#include "hid/interface_probe.h"

namespace whz {

ProbeResult ProbeInterface(CHidInterface& probe, SlotList& slots, const std::string& path) {
  ProbeResult r;
  r.identity = SlotList::ScratchForPath(path);
  if (!slots.IsSupportedPath(r.identity)) return r;
  if (!slots.IsCandidatePath(r.identity)) {
    r.outcome = ProbeResult::Outcome::AlreadyServed;
    return r;
  }
  if (!probe.Open(path, true, false, true, false)) {
    r.outcome = ProbeResult::Outcome::CannotOpen;
    r.why = probe.LastOpenError();
    return r;
  }
  r.attributes = probe.Attributes();
  r.identity.vid = r.attributes.vendorId;
  r.identity.pid = r.attributes.productId;
  r.identity.usagePage = probe.Caps().usagePage;
  r.identity.usage = probe.Caps().usage;
  r.slot = slots.ClaimSlot(r.identity);
  r.outcome = r.slot >= 0 ? ProbeResult::Outcome::Claimed : ProbeResult::Outcome::NoMatch;
  probe.Close();
  return r;
}

}  // namespace whz

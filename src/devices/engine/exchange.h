#pragma once
// The shape every configuration exchange of a device takes on its command channel: each
// primitive preceded by CheckLink while the channel is in slow mode (a device behind its
// receiver), and the primitives of one exchange bracketed by BeginSession / EndSession.

#include "hid/command_channel.h"

namespace whz::exchange {

// The primitive's result; frame::kNoReply without calling it when the link is down.
template <class Primitive>
int Guarded(CCommandChannel& channel, Primitive&& primitive) {
  if (channel.SlowMode() && !channel.CheckLink()) return frame::kNoReply;
  return primitive();
}

// BeginSession, body, EndSession; the session is ended even when the body fails. 1 when all
// three succeeded, else 0.
template <class Body>
int InSession(CCommandChannel& channel, Body&& body) {
  if (Guarded(channel, [&] { return channel.BeginSession(); }) != frame::kOk) return 0;
  const bool bodyOk = body() == frame::kOk;
  const bool endOk = Guarded(channel, [&] { return channel.EndSession(); }) == frame::kOk;
  return bodyOk && endOk ? 1 : 0;
}

}  // namespace whz::exchange

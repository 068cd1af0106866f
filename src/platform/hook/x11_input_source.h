#pragma once
// The session-wide back end: XInput2 raw key and button events of every device of the X
// session, read on a thread of its own over a private X connection. Raw events reach a
// selection on the root window whatever window has the focus and whatever grabs are active.
#include <memory>
#include <string>
#include <thread>

#include "platform/hook/input_source.h"

namespace whz {

class X11InputSource : public InputSource {
 public:
  // display: the X display to read ("" for $DISPLAY).
  explicit X11InputSource(std::string display = "");
  ~X11InputSource() override;
  X11InputSource(const X11InputSource&) = delete;
  X11InputSource& operator=(const X11InputSource&) = delete;

  // False when the display cannot be opened or has no XInput 2.1.
  bool Start(InputSink& sink) override;
  void Stop() override;
  bool SessionWide() const override { return true; }
  const char* Name() const override { return "XInput2"; }

 private:
  struct Connection;
  void Run(Connection& connection, InputSink& sink);

  std::string displayName_;
  std::unique_ptr<Connection> connection_;
  std::thread reader_;
};

}  // namespace whz

/*
 * Reads XInput2 raw key and button events from the root window of an X display on a reader thread
 * and passes them to an InputSink. Start opens a private connection, checks for XInput 2.1,
 * selects the raw events and starts Run, which drains Xlib's queue and then waits in poll on the X
 * socket and a wake pipe. Stop writes to that pipe, joins the thread and only then closes the
 * connection, so the sink is not called after Stop returns.
 */
#include "platform/hook/x11_input_source.h"

// Before Xlib, whose macros (None, Success, ...) clash with names of ours.
#include "common/log.h"
#include "platform/hook/key_translation.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstring>
#include <mutex>

namespace whz {
namespace {

// X keycodes of an evdev-based keymap are the Linux key codes plus 8.
constexpr int kEvdevOffset = 8;
constexpr int kKeycodeOfA = 38;  // <AC01> in an evdev keymap

// Xlib reports protocol errors through a process-wide handler whose default ends the program;
// a failed pointer query must not do that.
int IgnoreXError(Display*, XErrorEvent* e) {
  DebugLog("input hook: X error %d (request %d)", e->error_code, e->request_code);
  return 0;
}

// The handler is process-wide, so it is set once, by whichever source starts first.
void InstallErrorHandlerOnce() {
  static std::once_flag once;
  std::call_once(once, [] { XSetErrorHandler(IgnoreXError); });
}

// Checks that keycode 38 is named AC01 in the server's keymap; only then does the fixed offset of
// 8 give the right evdev codes. The bounds test keeps the index inside the keymap, and strncmp is
// limited to XkbKeyNameLength because key names are fixed-length fields.
bool KeymapIsEvdev(Display* d) {
  XkbDescPtr xkb = XkbGetMap(d, 0, XkbUseCoreKbd);
  if (xkb == nullptr) return false;
  bool evdev = false;
  if (XkbGetNames(d, XkbKeyNamesMask, xkb) == Success && xkb->names != nullptr && xkb->names->keys != nullptr &&
      kKeycodeOfA >= xkb->min_key_code && kKeycodeOfA <= xkb->max_key_code)
    evdev = std::strncmp(xkb->names->keys[kKeycodeOfA].name, "AC01", XkbKeyNameLength) == 0;
  XkbFreeKeyboard(xkb, 0, True);
  return evdev;
}

}  // namespace

// What one Start owns: the private display, the XInput opcode that marks our events, and the wake
// pipe (read end 0, write end 1). broken is set by the I/O error handler and read by the reader
// loops. Destruction closes the display and both pipe ends, so each early return in Start releases
// whatever was opened.
struct X11InputSource::Connection {
  Display* display = nullptr;
  int xiOpcode = 0;
  int wake[2] = {-1, -1};
  std::atomic<bool> broken{false};

  ~Connection() {
    if (display != nullptr) XCloseDisplay(display);
    for (int fd : wake)
      if (fd >= 0) close(fd);
  }
};

X11InputSource::X11InputSource(std::string display) : displayName_(std::move(display)) {}

X11InputSource::~X11InputSource() { Stop(); }

bool X11InputSource::Start(InputSink& sink) {
  // Stopping first makes a second Start replace the running reader instead of leaving it behind.
  Stop();
  InstallErrorHandlerOnce();
  auto c = std::make_unique<Connection>();
  c->display = XOpenDisplay(displayName_.empty() ? nullptr : displayName_.c_str());
  if (c->display == nullptr) {
    DebugLog("input hook: cannot open the X display");
    return false;
  }
  // A server that goes away must end the reader, not the program.
  XSetIOErrorExitHandler(
      c->display, [](Display*, void* self) { static_cast<Connection*>(self)->broken = true; }, c.get());
  int event = 0;
  int error = 0;
  // major and minor go in as the version asked for and come back as the server's; anything below
  // 2.1 is refused.
  int major = 2;
  int minor = 1;
  if (!XQueryExtension(c->display, "XInputExtension", &c->xiOpcode, &event, &error) ||
      XIQueryVersion(c->display, &major, &minor) != Success || major < 2 || (major == 2 && minor < 1)) {
    DebugLog("input hook: the X server has no XInput 2.1");
    return false;
  }
  if (!KeymapIsEvdev(c->display))
    DebugLog("input hook: the X keymap does not use evdev key codes; keys may be named wrongly");
  if (pipe2(c->wake, O_CLOEXEC | O_NONBLOCK) != 0) return false;

  std::array<unsigned char, XIMaskLen(XI_LASTEVENT)> mask{};
  XISetMask(mask.data(), XI_RawKeyPress);
  XISetMask(mask.data(), XI_RawKeyRelease);
  XISetMask(mask.data(), XI_RawButtonPress);
  XISetMask(mask.data(), XI_RawButtonRelease);
  XIEventMask selection{XIAllMasterDevices, static_cast<int>(mask.size()), mask.data()};
  // Raw events selected on the root window for all master devices arrive whatever window has the
  // focus; XSync sends the selection and lets a connection already lost show up as broken before
  // the thread starts.
  XISelectEvents(c->display, DefaultRootWindow(c->display), &selection, 1);
  XSync(c->display, False);
  if (c->broken) return false;

  connection_ = std::move(c);
  // connection_ is set before the thread starts, so Stop always reaches the pipe of a running
  // reader; sink is captured by reference and must outlive Stop.
  reader_ = std::thread([this, &sink, conn = connection_.get()] { Run(*conn, sink); });
  return true;
}

void X11InputSource::Stop() {
  if (!connection_) return;
  const char byte = 1;
  (void)!write(connection_->wake[1], &byte, 1);
  if (reader_.joinable()) reader_.join();
  connection_.reset();
}

void X11InputSource::Run(Connection& c, InputSink& sink) {
  Display* d = c.display;
  const Window root = DefaultRootWindow(d);
  std::array<pollfd, 2> fds = {{{ConnectionNumber(d), POLLIN, 0}, {c.wake[0], POLLIN, 0}}};
  while (!c.broken) {
    // Xlib may already hold events read from the socket, which poll would not report, so the queue
    // is emptied before each wait.
    while (!c.broken && XPending(d) > 0) {
      XEvent ev;
      XNextEvent(d, &ev);
      if (ev.type != GenericEvent || ev.xcookie.extension != c.xiOpcode || !XGetEventData(d, &ev.xcookie)) continue;
      const auto* raw = static_cast<const XIRawEvent*>(ev.xcookie.data);
      const auto time = static_cast<uint32_t>(raw->time);
      switch (ev.xcookie.evtype) {
        case XI_RawKeyPress:
        case XI_RawKeyRelease:
          sink.OnRawKey({raw->detail - kEvdevOffset, ev.xcookie.evtype == XI_RawKeyPress,
                         (raw->flags & XIKeyRepeat) != 0, time});
          break;
        case XI_RawButtonPress:
        case XI_RawButtonRelease: {
          // Buttons without a record are dropped here, before the round trip of a pointer query.
          if (!TranslateButton({raw->detail, true, 0, 0, 0})) break;  // the wheel and others
          // Raw events carry no position: the pointer is read now, right after the event.
          Window rootReturn = 0;
          Window child = 0;
          double rootX = 0, rootY = 0, winX = 0, winY = 0;
          XIButtonState buttons{};
          XIModifierState mods{};
          XIGroupState group{};
          // If the query fails, rootX and rootY stay 0 and the event is still delivered at 0,0.
          if (XIQueryPointer(d, raw->deviceid, root, &rootReturn, &child, &rootX, &rootY, &winX, &winY, &buttons,
                             &mods, &group))
            XFree(buttons.mask);
          sink.OnRawButton({raw->detail, ev.xcookie.evtype == XI_RawButtonPress, static_cast<int32_t>(rootX),
                            static_cast<int32_t>(rootY), time});
          break;
        }
        default:
          break;
      }
      XFreeEventData(d, &ev.xcookie);
    }
    if (c.broken) break;
    for (pollfd& p : fds) p.revents = 0;
    // Waits without a timeout; an interrupted poll goes round again, while the wake pipe or a
    // socket error ends the thread.
    if (poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR) break;
    if (fds[1].revents != 0) break;
    if ((fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) break;
  }
  if (c.broken) DebugLog("input hook: the X connection broke");
}

}  // namespace whz

// Second process of the single-instance test: instance_probe <folder>.
// Exit 0: another instance held the lock and acknowledged the activation request.
// Exit 10: this process became the first instance. Exit 11: no acknowledgement. Exit 12:
// unguarded.
#include <QCoreApplication>

#include "platform/os/single_instance.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc < 2) return 2;
  whz::SingleInstance guard("T", argv[1]);
  switch (guard.Acquire()) {
    case whz::SingleInstance::Role::First:
      return 10;
    case whz::SingleInstance::Role::Unguarded:
      return 12;
    case whz::SingleInstance::Role::Second:
      return guard.RequestActivation(5000) ? 0 : 11;
  }
  return 2;
}

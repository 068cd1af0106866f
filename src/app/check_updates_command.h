#pragma once
// `whz04 --check-updates`: asks the update server about the program and every connected
// device, without a window.

#include <ostream>

namespace whz {

// Returns 0 when every row that takes part was answered, non-zero otherwise.
int RunCheckUpdatesCommand(std::ostream& out, std::ostream& err);

}  // namespace whz

#pragma once
// Per-user folders of the platform layers (folder results end with '/'):
// settings under $XDG_CONFIG_HOME/WHZ04/ (default ~/.config/WHZ04/), run-time files (the
// instance lock and the activation socket) under $XDG_RUNTIME_DIR/WHZ04/, else a private
// /tmp/whz04-<uid>/ folder.

#include <string>

namespace whz {

// $XDG_CONFIG_HOME/WHZ04/ (an absolute XDG_CONFIG_HOME only), else $HOME/.config/WHZ04/;
// "" when neither is set. Does not create anything.
std::string ConfigFolder();

// $XDG_RUNTIME_DIR/WHZ04/ (absolute only), else /tmp/whz04-<uid>/. Created with mode 0700;
// the /tmp fallback must be a real folder owned by this user and closed to others. "" when
// it cannot be created or is unsafe.
std::string RuntimeFolder();

// Creates path (and its parents) with mode 0700 and checks that it is a folder owned by this
// user; private additionally requires that group and others have no access. False otherwise.
bool EnsurePrivateFolder(const std::string& path, bool requirePrivate);

}  // namespace whz

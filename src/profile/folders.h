#pragma once
// Where the files live. User files: $XDG_DATA_HOME/WHZ04/<device folder>/ (default
// ~/.local/share/WHZ04). Factory files (read only): the "DefaultData" folder beside the
// executable, else the installed data folder; WHZ04_DATA_DIR overrides it (tests).
// Folder results end with '/'. File names are case-exact.

#include <string>

namespace whz {

inline constexpr const char* kAppFolderName = "WHZ04";
inline constexpr const char* kProfileListFile = "ProfileList.ini";
inline constexpr const char* kProfileExtension = ".Json";
inline constexpr const char* kMacroListFile = "macro.config";          // keyboard, mouse
inline constexpr const char* kPadMacroListFile = "qorin_macro.config";  // pad, headset (read only)
inline constexpr const char* kMacroExtension = ".mac";
inline constexpr const char* kCatalogueExtension = ".config";
inline constexpr const char* kLightEffectExtension = ".light";
inline constexpr const char* kDefaultLightFile = "default_light.json";

// $<variable>/WHZ04/ (an absolute value only), else $HOME/<homeSubfolder>WHZ04/ (an absolute
// HOME only; homeSubfolder ends with '/'); "" when neither is set. Does not create anything.
std::string XdgAppFolder(const char* variable, const char* homeSubfolder);

// XdgAppFolder("XDG_DATA_HOME", ".local/share/"): $XDG_DATA_HOME/WHZ04/, else
// $HOME/.local/share/WHZ04/; "" when neither is set. Does not create anything.
std::string UserDataRoot();

// Creates every missing level of an absolute folder path with mode 0700; false when it is not
// a folder afterwards.
bool MakeFolders(const std::string& folder);

// UserDataRoot() + folderName + "/", created level by level; "" when folderName is not a plain
// name or a folder cannot be created.
std::string UserDeviceFolder(const std::string& folderName);

// The factory data folder with a trailing '/': $WHZ04_DATA_DIR when set, else "DefaultData"
// beside the executable when it exists, else the installed data folder.
std::string DefaultDataFolder();

// The folder of the running executable with a trailing '/'; "" when it cannot be read.
std::string ExecutableFolder();

// A folder that ships with the program ("skin", "Font", "SDK"), with a trailing '/': the one
// beside the executable when it exists (build tree), else the one in the data folder found
// relative to the executable (an installed program, also when unpacked or moved elsewhere),
// else the one in the data folder the program was installed to.
std::string ResourceFolder(const std::string& name);

// DefaultDataFolder() + folderName + ".Json".
std::string DefaultProfilePath(const std::string& folderName);

// folder + id + extension; "" when folder is empty or id may not name a file (see IsSafeFileId).
std::string IdFilePath(const std::string& folder, const std::string& id, const char* extension);

// folder + uuid + ".Json"; "" as IdFilePath.
std::string ProfileFilePath(const std::string& folder, const std::string& uuid);

// The folder part of a path, with a trailing '/'; "./" when it has none.
std::string FolderOfPath(const std::string& path);

}  // namespace whz

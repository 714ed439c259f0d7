// Where screenshots and recordings go, and how they get there: every file is
// written under a temporary name in its own folder and appears under its real
// name only when complete. Numbered names (vorlund-0001.png, ...) are claimed
// atomically, so they never overwrite a file, not even one made meanwhile.
#pragma once

#include <string>

namespace host {

// The folder for screenshots and window recordings when none is given:
// $XDG_PICTURES_DIR, else XDG_PICTURES_DIR from $XDG_CONFIG_HOME/user-dirs.dirs
// (~/.config by default) when that folder exists, else the current folder.
std::string DefaultPicturesDir();

// Makes `dir` if it is missing (when `create`) and checks that files can be
// made in it.
bool CheckOutputDir(const std::string& dir, bool create, std::string& error);

// Checks that `path` can be written as a whole new file: its folder exists and
// is writable, and `path` is not a folder or a device.
bool CheckOutputFile(const std::string& path, std::string& error);

// Makes an empty temporary file beside `finalPath` and returns its name.
bool MakeTemporaryFile(const std::string& finalPath, std::string& temporary, std::string& error);

// Renames the complete `temporary` to the first free dir/vorlund-NNNN.EXT.
bool ClaimNumberedName(const std::string& temporary, const std::string& dir,
                       const std::string& extension, std::string& claimed, std::string& error);

}  // namespace host

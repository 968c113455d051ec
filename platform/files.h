// Files: the read-only resource directory and the writable documents directory.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/display.h"

namespace pf {

class Runtime;

class Files {
 public:
  Files(std::string resourceDir, std::string documentsDir);
  const std::string& resourceDir() const { return resourceDir_; }
  const std::string& documentsDir() const { return documentsDir_; }
  // The full path of a file name in a directory. Names may hold folders ("sndfx/select.mp3");
  // an absolute name is used as it is.
  std::string path(const std::string& name, BaseDir dir) const;
  bool exists(const std::string& name, BaseDir dir) const;
  // The whole file, or nothing when it cannot be read.
  std::optional<std::string> read(const std::string& name, BaseDir dir) const;
  // Replaces a documents file whole and atomically: a temporary file in the same folder is
  // written, flushed and synced, then renamed over the target. False when any step fails
  // (the old file is then left as it was).
  bool write(const std::string& name, const std::string& content);
  // Renames a documents file; false when it fails.
  bool rename(const std::string& from, const std::string& to);
  bool remove(const std::string& name);

  // Test hook: when set, a write stops after the temporary file is complete and before the
  // rename, as if the app had been killed there (the write then reports false and the
  // temporary file stays behind, as it would).
  bool simulateCrashBeforeRename = false;

 private:
  std::string resourceDir_, documentsDir_;
};

// The default documents directory: the platform's per-user data folder for the game
// ($XDG_DATA_HOME/pirrowen2 or ~/.local/share/pirrowen2 on Linux), created when missing.
std::string defaultDocumentsDir();

// True for a name that stays in its folder: not empty, no folder part, not "." or "..".
// Names that come from outside (a feed, a server) are used only when this holds.
bool isPlainName(const std::string& name);

// True when the bytes decode as an image file (PNG, JPEG and the other kinds the display reads).
bool isImageData(std::string_view bytes);

}  // namespace pf

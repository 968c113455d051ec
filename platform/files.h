// Files: the read-only resource directory and the writable documents directory.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
  // Why a read gave nothing: no such file, or one that is there but cannot be read (no
  // permission, a folder of that name, an I/O error).
  enum class ReadError { none, missing, unreadable };
  // The whole file, or nothing when it cannot be read (why, when asked).
  std::optional<std::string> read(const std::string& name, BaseDir dir, ReadError* why = nullptr) const;
  // Replaces a documents file whole and atomically: a temporary file in the same folder is
  // written, flushed and synced, then renamed over the target. False when any step fails
  // (the old file is then left as it was).
  bool write(const std::string& name, const std::string& content);
  // Renames a documents file; false when it fails.
  bool rename(const std::string& from, const std::string& to);
  bool remove(const std::string& name);
  // Why the last failed write or rename of a documents file failed, in the system's words.
  const std::string& lastError() const { return lastError_; }

  // A documents file's advisory lock (flock on "NAME.lock" beside it), held from the making of
  // this object to its end, so that copies of the game running on one folder take turns at
  // reading a file and replacing it. An inner lock of a name this Files already holds only
  // counts. A lock that cannot be had (no such folder can be made, or another holder keeps it
  // past kLockWaitMs) is given up rather than waited for: the holder goes on unlocked.
  class Lock {
   public:
    Lock(Lock&& other) noexcept : files_(other.files_), name_(std::move(other.name_)) { other.files_ = nullptr; }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;
    Lock& operator=(Lock&&) = delete;
    ~Lock();

   private:
    friend class Files;
    Lock(Files* files, std::string name) : files_(files), name_(std::move(name)) {}
    Files* files_;
    std::string name_;
  };
  static constexpr int kLockWaitMs = 5000;
  Lock lock(const std::string& name);
  // A documents name not yet taken: name, else name.1, name.2...
  std::string freeName(const std::string& name) const;
  // Removes what interrupted writes of these documents files left behind (the temporary files
  // beside them) that is older than ageSeconds; gives how many went.
  int removeStaleTemporaries(const std::vector<std::string>& names, double ageSeconds = 60);

  // Test hook: when set, a write stops after the temporary file is complete and before the
  // rename, as if the app had been killed there (the write then reports false and the
  // temporary file stays behind, as it would).
  bool simulateCrashBeforeRename = false;
  // Test hook: reads of documents files with this name fail as an I/O error would.
  std::string simulateUnreadable;
  // Test hook: writes fail as on a full disk (the temporary file is made, filling it fails).
  bool simulateFullDisk = false;
  // Test hook: every change to the documents folder (write, rename, remove) fails as in a
  // read-only folder.
  bool simulateReadOnly = false;

 private:
  bool failed(int error);
  struct Held {
    int fd = -1;  // -1: the lock could not be had
    int depth = 0;
  };
  std::string resourceDir_, documentsDir_;
  std::string lastError_;
  std::map<std::string, Held> locks_;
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

/*
 * Maps names onto two base folders, reads and replaces whole files there, and guards names with
 * advisory lock files. Reads may use either folder, while writes, renames, removals and locks work
 * in the documents folder alone. A write goes to a temporary sibling that is then renamed over the
 * target; one left behind is what removeStaleTemporaries looks for. The simulate flags force
 * failures along these same paths, and lastError_ keeps the text of a failure passed to failed().
 */
#include "platform/files.h"

#include <SDL.h>
#include <SDL_image.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace pf {

namespace fs = std::filesystem;

namespace {

// A single write may take only part of the data, so the loop advances by what was accepted: 10000
// bytes with 4096 taken leaves 5904. An interrupted call is repeated; empty content succeeds
// without a call.
bool writeAll(int fd, const std::string& content) {
  const char* p = content.data();
  std::size_t left = content.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

// Makes a rename in the folder durable.
void syncFolder(const fs::path& folder) {
  // An empty folder means the target has no parent path, hence the current directory. Failure here
  // is ignored, as the rename has already happened.
  int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

Files::Files(std::string resourceDir, std::string documentsDir)
    : resourceDir_(std::move(resourceDir)), documentsDir_(std::move(documentsDir)) {}

// With an empty base the name is used as it is, relative to the current directory.
std::string Files::path(const std::string& name, BaseDir dir) const {
  const std::string& base = dir == BaseDir::Resource ? resourceDir_ : documentsDir_;
  if (base.empty()) return name;
  return (fs::path(base) / name).string();
}

bool Files::exists(const std::string& name, BaseDir dir) const {
  std::error_code ec;
  return fs::is_regular_file(path(name, dir), ec);
}

std::optional<std::string> Files::read(const std::string& name, BaseDir dir, ReadError* why) const {
  auto fail = [&](ReadError e) -> std::optional<std::string> {
    if (why) *why = e;
    return std::nullopt;
  };
  if (why) *why = ReadError::none;
  const std::string full = path(name, dir);
  std::error_code ec;
  const fs::file_status st = fs::status(full, ec);
  if (!fs::exists(st)) return fail(ReadError::missing);
  if (!fs::is_regular_file(st)) return fail(ReadError::unreadable);
  // Compares the name as the caller passed it, not the full path.
  if (dir == BaseDir::Documents && !simulateUnreadable.empty() && name == simulateUnreadable)
    return fail(ReadError::unreadable);
  std::ifstream in(full, std::ios::binary);
  if (!in) return fail(ReadError::unreadable);
  std::ostringstream s;
  // An empty file sets the fail bit on s, not on in, so it comes back as an empty string and not
  // as an error.
  s << in.rdbuf();
  if (in.bad()) return fail(ReadError::unreadable);
  return std::move(s).str();
}

// With "a" and "a.1" present this gives "a.2". Anything at the path counts as taken, folders
// included. The name is not reserved.
std::string Files::freeName(const std::string& name) const {
  std::error_code ec;
  if (!fs::exists(path(name, BaseDir::Documents), ec)) return name;
  for (int i = 1;; ++i) {
    const std::string candidate = name + "." + std::to_string(i);
    if (!fs::exists(path(candidate, BaseDir::Documents), ec)) return candidate;
  }
}

int Files::removeStaleTemporaries(const std::vector<std::string>& names, double ageSeconds) {
  std::error_code ec;
  int removed = 0;
  const auto now = fs::file_time_type::clock::now();
  for (const auto& entry : fs::directory_iterator(documentsDir_.empty() ? "." : documentsDir_, ec)) {
    const std::string file = entry.path().filename().string();
    for (const std::string& name : names) {
      // write() makes "." + name + ".XXXXXX" beside the target.
      const std::string prefix = "." + name + ".";
      // Six characters must follow the prefix: for "a.txt" the prefix ".a.txt." has 7, so only
      // names of 13 match.
      if (file.size() != prefix.size() + 6 || file.rfind(prefix, 0) != 0) continue;
      std::error_code e;
      if (!entry.is_regular_file(e)) continue;
      const auto written = entry.last_write_time(e);
      // The age check spares a temporary that a write may still be filling.
      if (e || std::chrono::duration<double>(now - written).count() < ageSeconds) continue;
      if (fs::remove(entry.path(), e)) ++removed;
    }
  }
  return removed;
}

// Always returns false, so that a caller can record the error and return in one statement.
bool Files::failed(int error) {
  lastError_ = std::strerror(error);
  return false;
}

// The data is synced before the rename, so the target name holds either the old content or the
// complete new one.
bool Files::write(const std::string& name, const std::string& content) {
  const fs::path target = path(name, BaseDir::Documents);
  const fs::path folder = target.parent_path();
  std::error_code ec;
  if (!folder.empty() && !simulateReadOnly) fs::create_directories(folder, ec);

  // The temporary file sits beside the target so that the rename stays in one file system.
  std::string tmpl = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
  std::vector<char> tmp(tmpl.begin(), tmpl.end());
  tmp.push_back('\0');
  int fd = simulateReadOnly ? (errno = EROFS, -1) : ::mkstemp(tmp.data());
  if (fd < 0) return failed(errno);
  const bool written = simulateFullDisk ? (errno = ENOSPC, false) : (writeAll(fd, content) && ::fsync(fd) == 0);
  // Saved at once, because the close below may overwrite errno.
  const int writeError = errno;
  const bool closed = ::close(fd) == 0;
  if (!written || !closed) {
    const int error = written ? errno : writeError;
    ::unlink(tmp.data());
    return failed(error);
  }
  ::chmod(tmp.data(), 0644);
  // Leaves the temporary in place and the target untouched, as a crash at this point would.
  if (simulateCrashBeforeRename) return false;
  if (::rename(tmp.data(), target.c_str()) != 0) {
    const int error = errno;
    ::unlink(tmp.data());
    return failed(error);
  }
  syncFolder(folder);
  return true;
}

bool Files::rename(const std::string& from, const std::string& to) {
  if (simulateReadOnly) return failed(EROFS);
  std::error_code ec;
  fs::rename(path(from, BaseDir::Documents), path(to, BaseDir::Documents), ec);
  if (ec) lastError_ = ec.message();
  return !ec;
}

// Also false when there was nothing to remove.
bool Files::remove(const std::string& name) {
  if (simulateReadOnly) return failed(EROFS);
  std::error_code ec;
  return fs::remove(path(name, BaseDir::Documents), ec);
}

Files::Lock Files::lock(const std::string& name) {
  Held& held = locks_[name];
  // A nested lock on the same name only raises the count. Opening the file again would make a
  // second flock owner, which would wait on the first.
  if (held.depth++ > 0) return Lock(this, name);
  const fs::path file = path(name + ".lock", BaseDir::Documents);
  std::error_code ec;
  // The folder may have been removed under the running game: it is made again, as a write would.
  if (file.has_parent_path() && !simulateReadOnly) fs::create_directories(file.parent_path(), ec);
  int fd = simulateReadOnly ? -1 : ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);  // a read-only folder: flock needs no write
  if (fd < 0) return Lock(this, name);
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLockWaitMs);
  // Polls without blocking so that the wait can end after kLockWaitMs. A Lock is returned either
  // way; held.fd is set only once the flock is obtained.
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() > giveUp) {
      ::close(fd);
      return Lock(this, name);
    }
    ::usleep(500);
  }
  held.fd = fd;
  return Lock(this, name);
}

Files::Lock::~Lock() {
  if (!files_) return;
  auto it = files_->locks_.find(name_);
  if (it == files_->locks_.end() || --it->second.depth > 0) return;
  // The lock file itself stays on disk.
  if (it->second.fd >= 0) ::close(it->second.fd);  // closing the last descriptor lets the lock go
  files_->locks_.erase(it);
}

std::string defaultDocumentsDir() {
  // SDL makes the folder: $XDG_DATA_HOME/pirrowen2/, else ~/.local/share/pirrowen2/.
  if (char* pref = SDL_GetPrefPath("", "pirrowen2")) {
    std::string dir = pref;
    SDL_free(pref);
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return dir;
  }
  const char* home = std::getenv("HOME");
  fs::path dir = fs::path(home ? home : ".") / ".local" / "share" / "pirrowen2";
  std::error_code ec;
  fs::create_directories(dir, ec);
  return dir.string();
}

bool isPlainName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  // The explicit length of 3 keeps the zero byte in the set; a plain literal would end before it.
  return name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

// Decodes the whole image to decide, so its cost grows with the picture.
bool isImageData(std::string_view bytes) {
  if (bytes.empty() || bytes.size() > 0x7fffffff) return false;
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (!rw) return false;
  // The 1 makes the loader close rw itself, also on failure.
  SDL_Surface* s = IMG_Load_RW(rw, 1);
  const bool ok = s && s->w > 0 && s->h > 0;
  if (s) SDL_FreeSurface(s);
  return ok;
}

}  // namespace pf

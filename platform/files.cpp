#include "platform/files.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace pf {

Files::Files(std::string resourceDir, std::string documentsDir)
    : resourceDir_(std::move(resourceDir)), documentsDir_(std::move(documentsDir)) {}

std::string Files::path(const std::string& name, BaseDir dir) const {
  const std::string& base = dir == BaseDir::Resource ? resourceDir_ : documentsDir_;
  if (base.empty()) return name;
  return (std::filesystem::path(base) / name).string();
}

bool Files::exists(const std::string& name, BaseDir dir) const {
  std::error_code ec;
  return std::filesystem::is_regular_file(path(name, dir), ec);
}

std::optional<std::string> Files::read(const std::string& name, BaseDir dir) const {
  std::ifstream in(path(name, dir), std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool Files::write(const std::string& name, const std::string& content) {
  std::ofstream out(path(name, BaseDir::Documents), std::ios::binary | std::ios::trunc);
  out << content;
  return static_cast<bool>(out);
}

bool Files::rename(const std::string& from, const std::string& to) {
  std::error_code ec;
  std::filesystem::rename(path(from, BaseDir::Documents), path(to, BaseDir::Documents), ec);
  return !ec;
}

bool Files::remove(const std::string& name) {
  std::error_code ec;
  return std::filesystem::remove(path(name, BaseDir::Documents), ec);
}

std::string defaultDocumentsDir() {
  const char* home = std::getenv("HOME");
  std::filesystem::path p = std::filesystem::path(home ? home : ".") / ".local/share/pirrowen2";
  std::error_code ec;
  std::filesystem::create_directories(p, ec);
  return p.string();
}

}  // namespace pf

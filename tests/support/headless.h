// A fresh headless runtime on a virtual clock, with temporary resource and documents folders.
#pragma once

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "platform/runtime.h"

namespace testing_support {

// A folder that is removed when the object goes.
class TempDir {
 public:
  explicit TempDir(const std::string& tag = "t") {
    // One counter serves the whole program, and with the process id it keeps names apart: in
    // process 4321 the first two folders tagged "docs" and "t" end in docs-4321-0 and t-4321-1.
    static std::atomic<int> counter{0};
    path_ = (std::filesystem::temp_directory_path() /
             ("pirrowen-" + tag + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++)))
                .string();
    // Process ids come round again, so a killed run may have left a folder of this name; its files
    // must not show up here.
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  // A copy's destructor would remove the folder while the other object still uses it.
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir() {
    // With an error code remove_all reports failure instead of throwing, which in a destructor
    // would end the program.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }
  // Only joins the path; nothing is created.
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

struct Headless {
  // Declared before rt, so it is destroyed after it: the folder outlasts the runtime that was
  // given its path.
  TempDir docs{"docs"};
  std::unique_ptr<pf::Runtime> rt;
  explicit Headless(std::string resourceDir = "", int fps = 60, std::string model = "") {
    pf::RuntimeOptions o;
    o.headless = true;
    o.resourceDir = std::move(resourceDir);
    o.documentsDir = docs.path();
    o.fps = fps;
    o.model = std::move(model);
    rt = std::make_unique<pf::Runtime>(o);
  }
  pf::Runtime& operator*() { return *rt; }
  pf::Runtime* operator->() { return rt.get(); }
};

}  // namespace testing_support

#include "platform/files.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <vector>
#include <filesystem>
#include <fstream>

#include "platform/audio.h"
#include "platform/runtime.h"
#include "support/headless.h"

namespace {

using pf::BaseDir;
using pf::Files;
using testing_support::TempDir;

std::vector<std::string> folderEntries(const std::string& dir) {
  std::vector<std::string> names;
  for (auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

struct FilesTest : ::testing::Test {
  TempDir res{"res"}, docs{"docs"};
  Files files{res.path(), docs.path()};
};

TEST_F(FilesTest, ReadsResourcesAndWritesDocuments) {
  std::filesystem::create_directories(res.file("sndfx"));
  std::ofstream(res.file("sndfx/select.txt")) << "click";
  EXPECT_TRUE(files.exists("sndfx/select.txt", BaseDir::Resource));
  EXPECT_FALSE(files.exists("sndfx/select.txt", BaseDir::Documents));
  EXPECT_EQ(files.read("sndfx/select.txt", BaseDir::Resource), "click");
  EXPECT_EQ(files.read("nothing.json", BaseDir::Documents), std::nullopt);
  EXPECT_EQ(files.path("levels.json", BaseDir::Documents), docs.file("levels.json"));

  ASSERT_TRUE(files.write("settings.json", "{\"a\":1}"));
  ASSERT_TRUE(files.write("settings.json", "{}"));
  EXPECT_EQ(files.read("settings.json", BaseDir::Documents), "{}");
  // No temporary file is left behind by a write that went through.
  EXPECT_EQ(folderEntries(docs.path()), std::vector<std::string>{"settings.json"});

  std::string bytes("a\0b\n\xff", 5);
  ASSERT_TRUE(files.write("nested/blob.bin", bytes));
  EXPECT_EQ(files.read("nested/blob.bin", BaseDir::Documents), bytes);
  EXPECT_TRUE(files.rename("nested/blob.bin", "blob.bin"));
  EXPECT_TRUE(files.remove("blob.bin"));
  EXPECT_FALSE(files.exists("blob.bin", BaseDir::Documents));
}

TEST_F(FilesTest, CrashBeforeRenameLeavesTheOldContent) {
  ASSERT_TRUE(files.write("levels.json", "old progress"));
  files.simulateCrashBeforeRename = true;
  EXPECT_FALSE(files.write("levels.json", "new progress"));
  EXPECT_EQ(files.read("levels.json", BaseDir::Documents), "old progress");
  // The interrupted write had finished its temporary file beside the target.
  auto entries = folderEntries(docs.path());
  ASSERT_EQ(entries.size(), 2u);
  const std::string& tmp = entries[0] == "levels.json" ? entries[1] : entries[0];
  std::ifstream in(docs.file(tmp));
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "new progress");

  files.simulateCrashBeforeRename = false;
  ASSERT_TRUE(files.write("levels.json", "new progress"));
  EXPECT_EQ(files.read("levels.json", BaseDir::Documents), "new progress");
}

TEST_F(FilesTest, WriteIntoAMissingFolderFailsAndKeepsNothing) {
  std::filesystem::remove_all(docs.path());
  std::ofstream(docs.path()) << "a file where the folder should be";
  EXPECT_FALSE(files.write("settings.json", "{}"));
  EXPECT_FALSE(files.exists("settings.json", BaseDir::Documents));
}

// A full disk and a read-only folder, as the store's tests make them: the write fails, the old
// file stays, nothing is left beside it, and the failure is named.
TEST_F(FilesTest, FailedWritesLeaveTheOldFileAndSayWhy) {
  struct Case {
    bool Files::*hook;
    const char* why;
    bool renames;
  };
  for (Case c : {Case{&Files::simulateFullDisk, "No space left on device", true},
                 Case{&Files::simulateReadOnly, "Read-only file system", false}}) {
    SCOPED_TRACE(c.why);
    ASSERT_TRUE(files.write("levels.json", "old progress"));
    files.*c.hook = true;
    EXPECT_FALSE(files.write("levels.json", "new progress"));
    EXPECT_EQ(files.lastError(), c.why);
    EXPECT_EQ(files.rename("levels.json", "levels.json.bad"), c.renames);
    if (c.renames) {
      ASSERT_TRUE(files.rename("levels.json.bad", "levels.json"));
    }
    files.*c.hook = false;
    EXPECT_EQ(files.read("levels.json", BaseDir::Documents), "old progress");
    EXPECT_EQ(folderEntries(docs.path()), std::vector<std::string>{"levels.json"});
  }
}

// Another copy of the game holds the progress file's lock: ours waits for it to let go, and then
// holds it (nested locks of ours included) until the outermost goes.
TEST_F(FilesTest, ALockWaitsForAnotherHolderAndHoldsUntilTheOutermostGoes) {
  const std::string lockFile = docs.file("levels.json.lock");
  auto othersCanLock = [&] {
    const int fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT, 0644);
    const bool got = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return got;
  };
  const int other = ::open(lockFile.c_str(), O_RDWR | O_CREAT, 0644);
  ASSERT_EQ(::flock(other, LOCK_EX), 0);
  std::atomic<bool> letGo{false};
  std::thread holder([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    letGo = true;
    ::close(other);
  });
  {
    const Files::Lock outer = files.lock("levels.json");
    EXPECT_TRUE(letGo);
    { const Files::Lock inner = files.lock("levels.json"); }
    EXPECT_FALSE(othersCanLock());
  }
  holder.join();
  EXPECT_TRUE(othersCanLock());
}

TEST(FileNames, PlainNames) {
  struct Case {
    const char* name;
    bool plain;
  };
  for (Case c : {Case{"promo.png", true}, Case{"..promo", true}, Case{"a b.png", true}, Case{"", false},
                 Case{".", false}, Case{"..", false}, Case{"../x.png", false}, Case{"img/x.png", false},
                 Case{"/etc/passwd", false}, Case{"a\\b.png", false}}) {
    EXPECT_EQ(pf::isPlainName(c.name), c.plain) << c.name;
  }
  EXPECT_FALSE(pf::isPlainName(std::string("a\0b", 3)));
}

TEST(FileNames, DefaultDocumentsFolderIsMadeInTheUsersDataFolder) {
  TempDir data{"xdg"};
  const char* old = std::getenv("XDG_DATA_HOME");
  const std::string saved = old ? old : "";
  setenv("XDG_DATA_HOME", data.path().c_str(), 1);
  const std::string dir = pf::defaultDocumentsDir();
  if (old)
    setenv("XDG_DATA_HOME", saved.c_str(), 1);
  else
    unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(dir, data.file("pirrowen2"));
  EXPECT_TRUE(std::filesystem::is_directory(dir));
}

}  // namespace

namespace {

// A resource that is missing or cannot be decoded is named in one line; the game goes on.
TEST(MissingResources, EachIsNamedInOneLine) {
  testing_support::TempDir res("res");
  std::ofstream(res.file("broken.png")) << "not an image";
  std::ofstream(res.file("broken.mp3")) << "not a sound";
  testing_support::Headless h(res.path());
  struct Case {
    const char* file;
    int lines;  // an image is cached and told once; a sound is told at each load
    std::function<void()> load;
  };
  const std::vector<Case> cases = {
      {"gone.png", 1, [&] { h->imageSize("gone.png", pf::BaseDir::Resource); }},
      {"broken.png", 1, [&] { h->imageSize("broken.png", pf::BaseDir::Resource); }},
      {"gone.mp3", 2, [&] { h->audio().loadSound(res.file("gone.mp3")); }},
      {"broken.mp3", 2, [&] { h->audio().loadSound(res.file("broken.mp3")); }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.file);
    testing::internal::CaptureStderr();
    k.load();
    k.load();
    const std::string err = testing::internal::GetCapturedStderr();
    // Our own lines; the decoding libraries may add notes of their own.
    int ours = 0;
    std::istringstream in(err);
    for (std::string line; std::getline(in, line);)
      if ((line.rfind("image: ", 0) == 0 || line.rfind("sound: ", 0) == 0) && line.find(k.file) != std::string::npos)
        ++ours;
    EXPECT_EQ(ours, k.lines) << err;
  }
}

}  // namespace

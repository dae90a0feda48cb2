// A directory of a test's own under the system's temporary directory, made
// fresh and removed with all it holds when the test is done with it.
#pragma once

#include <filesystem>
#include <string_view>

namespace hb::test {

class TempDir {
 public:
  // Its name is the prefix and six random characters.
  explicit TempDir(std::string_view prefix = "homebooks-test");
  // A test that took the owner's rights away from the directory gets them
  // back first, so that it goes all the same.
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace hb::test

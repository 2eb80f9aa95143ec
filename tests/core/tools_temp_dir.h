/*
 * Gives a test a scratch folder that lives as long as its object; copying is barred because two
 * owners would delete the same folder.
 */
#pragma once
// A fresh folder under the system's temporary folder, removed with everything in it.
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>

namespace Ruvo::testing {

class ToolsTempDir {
 public:
  ToolsTempDir() {
    static std::atomic<int> counter{0};
    path_ = std::filesystem::temp_directory_path() /
            ("ruvo-tools-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    // Clears what an earlier process with the same id may have left.
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~ToolsTempDir() {
    std::error_code ec;
    // A folder made read-only couldn't be emptied, so owner rights return first. The error code
    // keeps the destructor from throwing.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
  }
  ToolsTempDir(const ToolsTempDir&) = delete;
  ToolsTempDir& operator=(const ToolsTempDir&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

}  // namespace Ruvo::testing

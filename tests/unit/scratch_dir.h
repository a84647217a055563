#pragma once
// A fresh directory for a test's files, removed afterwards; optionally the
// working directory while the test runs.
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace testing_files {

class ScratchDir {
 public:
  ScratchDir() {
    std::string templ = (std::filesystem::temp_directory_path() / "scrawlx-test-XXXXXX").string();
    char* made = mkdtemp(templ.data());
    path_ = made ? made : "";
  }
  ~ScratchDir() {
    std::error_code ignored;
    if (!old_.empty()) std::filesystem::current_path(old_, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& Path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

  // Writes `content` byte for byte to `name` (directories made as needed).
  void Write(const std::string& name, const std::string& content) const {
    std::filesystem::path p = std::filesystem::path(path_) / name;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << content;
  }
  void MakeDir(const std::string& name) const {
    std::filesystem::create_directories(std::filesystem::path(path_) / name);
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(std::filesystem::path(path_) / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // Makes this the working directory until the end of the test.
  void Enter() {
    old_ = std::filesystem::current_path().string();
    std::filesystem::current_path(path_);
  }

 private:
  std::string path_;
  std::string old_;
};

}  // namespace testing_files

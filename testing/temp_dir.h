// TempDir: a fresh private folder for one test, removed with everything in it on destruction.
//
// Created with mkdtemp (mode 0700) under $TMPDIR, or /tmp. Creation failure aborts the test
// program with a message: tests cannot run without it.
#pragma once

#include <filesystem>
#include <string>

namespace velto::testing {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // The path of `name` inside the folder, as a string.
  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

}  // namespace velto::testing

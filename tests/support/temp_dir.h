// A fresh temporary directory for one test, removed with everything in it afterwards.
#pragma once

#include <string>

namespace kova::test {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // path() + "/" + name
  std::string file(const std::string& name) const;
  // Writes bytes to a file in the directory and returns its path.
  std::string write(const std::string& name, const std::string& bytes) const;
  // Reads a whole file ("" when missing).
  static std::string read(const std::string& path);

 private:
  std::string path_;
};

}  // namespace kova::test

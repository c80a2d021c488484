#pragma once

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/mount.h>

namespace eeb::test {

// A fresh folder for one test, removed with everything in it afterwards.
class TTestDir : public ::testing::Test {
protected:
  void SetUp() override {
    std::string Pattern = (std::filesystem::temp_directory_path() / "eeb_service_XXXXXX").string();
    ASSERT_NE(::mkdtemp(Pattern.data()), nullptr);
    Dir = Pattern;
  }
  void TearDown() override {
    if (!Mounted.empty()) ::umount2(Mounted.c_str(), MNT_DETACH);
    std::error_code Ec;
    std::filesystem::remove_all(Dir, Ec);
  }
  std::string Path(const std::string& ARelative) const { return (Dir / ARelative).string(); }

  static void WriteText(const std::string& AFile, const std::string& AText) {
    std::filesystem::create_directories(std::filesystem::path(AFile).parent_path());
    std::ofstream(AFile, std::ios::binary) << AText;
  }
  static std::string ReadBytes(const std::string& AFile) {
    std::ifstream In(AFile, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(In), {});
  }
  // Every entry below the folder, as relative paths, to show that nothing was left behind.
  std::string Listing() const {
    std::vector<std::string> Names;
    for (const auto& E : std::filesystem::recursive_directory_iterator(Dir))
      Names.push_back(std::filesystem::relative(E.path(), Dir).string());
    std::sort(Names.begin(), Names.end());
    std::string R;
    for (const auto& N : Names) R += N + "\n";
    return R;
  }

  // Mounts a tiny tmpfs at ARelative and fills it up, so that any further write runs out of space.
  // Needs the right to mount (root in CI); the caller skips without it.
  bool MountFullFileSystem(const std::string& ARelative) {
    const std::string Where = Path(ARelative);
    std::filesystem::create_directories(Where);
    if (::mount("tmpfs", Where.c_str(), "tmpfs", 0, "size=64k") != 0) return false;
    Mounted = Where;
    return true;
  }
  void FillUp(const std::string& AFolder) {
    std::ofstream Filler(AFolder + "/filler", std::ios::binary);
    const std::string Block(4096, 'x');
    for (int I = 0; I < 64 && Filler.write(Block.data(), Block.size()); ++I) {
    }
  }

  std::filesystem::path Dir;
  std::string Mounted;
};

}  // namespace eeb::test

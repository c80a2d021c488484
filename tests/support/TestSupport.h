#pragma once

// Helpers every core test shares: a fresh folder per test, file bytes, and running the real
// readers (xmllint, qpdf, pdftotext) that judge our output.

#include <sys/mount.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "eeb/uEEBRecords.h"

namespace eeb::test {

inline std::string ReadBytes(const std::string& AFile) {
  std::ifstream In(AFile, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(In), {});
}

inline void WriteBytes(const std::string& AFile, const std::string& ABytes) {
  std::filesystem::create_directories(std::filesystem::path(AFile).parent_path());
  std::ofstream(AFile, std::ios::binary) << ABytes;
}

struct TCommandResult {
  int ExitCode = -1;
  std::string Output;  // stdout and stderr together
};

inline TCommandResult RunCommand(const std::string& ACommand) {
  TCommandResult R;
  std::FILE* P = ::popen((ACommand + " 2>&1").c_str(), "r");
  if (!P) return R;
  char Buf[4096];
  std::size_t N;
  while ((N = std::fread(Buf, 1, sizeof Buf, P)) > 0) R.Output.append(Buf, N);
  const int Status = ::pclose(P);
  R.ExitCode = WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
  return R;
}

inline std::string Quoted(const std::string& APath) { return "'" + APath + "'"; }

inline std::string TestDataPath(const std::string& ARelative) {
  return std::string(EEB_TESTDATA_DIR) + "/" + ARelative;
}

// The XJustiz 3.6.2 schema of the return message, as the standard publishes it.
inline std::string ReturnMessageSchemaPath() {
  return std::string(EEB_SOURCE_DIR) + "/xjustiz-schema/3.6.2/xjustiz_2200_eeb_3_1.xsd";
}

// The court's schema for the return message decides, as xmllint reads it.
inline ::testing::AssertionResult PassesReturnMessageSchema(const std::string& AXmlFile) {
  const TCommandResult R =
      RunCommand("xmllint --noout --schema " + Quoted(ReturnMessageSchemaPath()) + " " + Quoted(AXmlFile));
  if (R.ExitCode == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "xmllint exit " << R.ExitCode << ":\n" << R.Output;
}

// qpdf's verdict: exit code 0 means no errors and no warnings.
inline ::testing::AssertionResult PassesQpdfCheck(const std::string& APdf) {
  const TCommandResult R = RunCommand("qpdf --check " + Quoted(APdf));
  if (R.ExitCode == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "qpdf --check exit " << R.ExitCode << ":\n" << R.Output;
}

// What a reader extracts from the page, as UTF-8.
inline std::string PdfToText(const std::string& APdf) {
  const TCommandResult R = RunCommand("pdftotext -enc UTF-8 -layout " + Quoted(APdf) + " -");
  EXPECT_EQ(R.ExitCode, 0) << R.Output;
  return R.Output;
}

// A refusal with the given code and reason, everything else as by default.
inline TEEBCreateOptions Refusal(const std::string& ACode, const std::string& AText) {
  TEEBCreateOptions O = TEEBCreateOptions::Default();
  O.Accepted = false;
  O.RejectionCode = ACode;
  O.RejectionText = AText;
  return O;
}

// A fresh folder for one test, removed with everything in it afterwards.
class TTempDirTest : public ::testing::Test {
protected:
  void SetUp() override {
    std::string Pattern = (std::filesystem::temp_directory_path() / "eeb_test_XXXXXX").string();
    ASSERT_NE(::mkdtemp(Pattern.data()), nullptr);
    Dir = Pattern;
  }
  void TearDown() override {
    if (!Mounted.empty()) ::umount2(Mounted.c_str(), MNT_DETACH);
    std::error_code Ec;
    std::filesystem::remove_all(Dir, Ec);
  }
  std::string Path(const std::string& ARelative) const { return (Dir / ARelative).string(); }

  // Every entry below the folder, sorted, one per line: shows what was written and what was left behind.
  std::string Listing() const {
    std::vector<std::string> Names;
    for (const auto& E : std::filesystem::recursive_directory_iterator(Dir))
      Names.push_back(std::filesystem::relative(E.path(), Dir).string());
    std::sort(Names.begin(), Names.end());
    std::string R;
    for (const auto& N : Names) R += N + "\n";
    return R;
  }

  // Mounts a 64 KiB tmpfs at ARelative, unmounted after the test. Needs the right to mount
  // (root in CI); callers skip without it.
  bool MountSmallFileSystem(const std::string& ARelative) {
    const std::string Where = Path(ARelative);
    std::filesystem::create_directories(Where);
    if (::mount("tmpfs", Where.c_str(), "tmpfs", 0, "size=64k") != 0) return false;
    Mounted = Where;
    return true;
  }
  // Fills the small file system with the file "filler", so that any further write runs out of space.
  void FillUp(const std::string& ARelative) {
    std::ofstream Filler(Path(ARelative) + "/filler", std::ios::binary);
    const std::string Block(4096, 'x');
    for (int I = 0; I < 64 && Filler.write(Block.data(), Block.size()); ++I) {
    }
  }

  std::filesystem::path Dir;

private:
  std::string Mounted;
};

}  // namespace eeb::test

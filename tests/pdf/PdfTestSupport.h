#pragma once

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

// The page content stream of one of our files, cut at its stated /Length.
inline std::string ContentStream(const std::string& APdfBytes) {
  const auto L = APdfBytes.find("/Length ");
  if (L == std::string::npos) return {};
  const std::size_t Length = std::stoul(APdfBytes.substr(L + 8));
  const auto S = APdfBytes.find("stream\r\n", L);
  if (S == std::string::npos) return {};
  return APdfBytes.substr(S + 8, Length);
}

// The content stream's operator lines, each without its CR LF.
inline std::vector<std::string> ContentLines(const std::string& APdfBytes) {
  const std::string C = ContentStream(APdfBytes);
  std::vector<std::string> R;
  std::size_t Pos = 0;
  for (;;) {
    const auto E = C.find("\r\n", Pos);
    if (E == std::string::npos) break;
    R.push_back(C.substr(Pos, E - Pos));
    Pos = E + 2;
  }
  return R;
}

// Bytes of the Latin-1 part of Windows-1252 back to UTF-8 (enough for German text).
inline std::string Latin1ToUtf8(const std::string& S) {
  std::string R;
  for (const char Ch : S) {
    const auto B = static_cast<unsigned char>(Ch);
    if (B < 0x80) {
      R += Ch;
    } else {
      R += static_cast<char>(0xC0 | (B >> 6));
      R += static_cast<char>(0x80 | (B & 0x3F));
    }
  }
  return R;
}

// A fresh folder for one test, removed with everything in it afterwards.
class TTempDirTest : public ::testing::Test {
protected:
  void SetUp() override {
    std::string Pattern = (std::filesystem::temp_directory_path() / "eeb_pdf_XXXXXX").string();
    ASSERT_NE(::mkdtemp(Pattern.data()), nullptr);
    Dir = Pattern;
  }
  void TearDown() override {
    std::error_code Ec;
    std::filesystem::remove_all(Dir, Ec);
  }
  std::string Path(const std::string& ARelative) const { return (Dir / ARelative).string(); }
  // Every entry below the folder, sorted, one per line.
  std::string Listing() const {
    std::vector<std::string> Names;
    for (const auto& E : std::filesystem::recursive_directory_iterator(Dir))
      Names.push_back(std::filesystem::relative(E.path(), Dir).string());
    std::sort(Names.begin(), Names.end());
    std::string R;
    for (const auto& N : Names) R += N + "\n";
    return R;
  }

  std::filesystem::path Dir;
};

}  // namespace eeb::test

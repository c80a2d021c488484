#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "eeb/uEEBService.h"

namespace eeb {

// Comparison and printing of the records for the test assertions; found by argument lookup.
inline bool operator==(const TEEBPartner& A, const TEEBPartner& B) {
  return A.Kind == B.Kind && A.Value == B.Value && A.ListVersionID == B.ListVersionID;
}
inline std::ostream& operator<<(std::ostream& O, const TEEBPartner& P) {
  return O << "{" << static_cast<int>(P.Kind) << ", \"" << P.Value << "\", \"" << P.ListVersionID << "\"}";
}
inline bool operator==(const TEEBReportItem& A, const TEEBReportItem& B) {
  return A.Nr == B.Nr && A.Typ == B.Typ && A.DatumDesSchreibens == B.DatumDesSchreibens &&
         A.Anzeigename == B.Anzeigename;
}
inline std::ostream& operator<<(std::ostream& O, const TEEBReportItem& I) {
  return O << "{" << I.Nr << "|" << I.Typ << "|" << I.DatumDesSchreibens << "|" << I.Anzeigename << "}";
}

}  // namespace eeb

namespace eeb::test {

// A fresh folder per test, removed with everything in it afterwards.
class TTempFolderTest : public ::testing::Test {
protected:
  void SetUp() override {
    std::string Pattern = (std::filesystem::temp_directory_path() / "eeb_xml_XXXXXX").string();
    ASSERT_NE(::mkdtemp(Pattern.data()), nullptr);
    FDir = Pattern;
  }
  void TearDown() override {
    std::error_code Ec;
    std::filesystem::remove_all(FDir, Ec);
  }
  std::string PathOf(const std::string& AName) const { return (FDir / AName).string(); }
  std::string WriteFile(const std::string& AName, const std::string& ABytes) const {
    const std::string P = PathOf(AName);
    std::ofstream(P, std::ios::binary) << ABytes;
    return P;
  }
  static std::string ReadFile(const std::string& APath) {
    std::ifstream In(APath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(In), {});
  }
  // The message LoadRequestDataFromFile fails with, or "" when it reads the file.
  std::string LoadError(const std::string& ABytes, const std::string& AName = "request.xml") const {
    try {
      LoadRequestDataFromFile(WriteFile(AName, ABytes));
    } catch (const Exception& E) {
      return E.what();
    }
    return "";
  }

  std::filesystem::path FDir;
};

inline std::string SamplePath(const std::string& AName) { return std::string(EEB_TESTDATA_DIR) + "/samples/" + AName; }

}  // namespace eeb::test

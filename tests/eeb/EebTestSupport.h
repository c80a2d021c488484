#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"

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
         A.Anzeigename == B.Anzeigename && A.Dateiname == B.Dateiname;
}
inline std::ostream& operator<<(std::ostream& O, const TEEBReportItem& I) {
  return O << "{" << I.Nr << "|" << I.Typ << "|" << I.DatumDesSchreibens << "|" << I.Anzeigename << "|" << I.Dateiname
           << "}";
}

}  // namespace eeb

namespace eeb::test {

// A fresh folder per test with request files written into it.
class TTempFolderTest : public TTempDirTest {
protected:
  std::string WriteFile(const std::string& AName, const std::string& ABytes) const {
    const std::string P = Path(AName);
    std::ofstream(P, std::ios::binary) << ABytes;
    return P;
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
};

inline std::string SamplePath(const std::string& AName) { return TestDataPath("samples/" + AName); }

}  // namespace eeb::test

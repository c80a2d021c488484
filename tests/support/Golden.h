#pragma once

// Golden files: what a test compares a whole result against lives in a data file below tests/ (a
// golden/ folder beside the test), one line per item. With EEB_UPDATE_GOLDEN=1 in the environment
// the test writes what it got instead and passes; scripts/update-golden.sh does that after an intended
// change, and the diff of the files is what gets reviewed.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace eeb::test {

// ARelative below tests/, e.g. "pdf/golden/typical_acceptance.txt".
inline std::string GoldenPath(const std::string& ARelative) {
  return std::string(EEB_SOURCE_DIR) + "/tests/" + ARelative;
}

inline bool UpdatingGolden() {
  const char* Update = std::getenv("EEB_UPDATE_GOLDEN");
  return Update && std::string(Update) == "1";
}

// The lines of a golden file, without their line ends; none when it is missing.
inline std::vector<std::string> GoldenLines(const std::string& ARelative) {
  std::vector<std::string> R;
  std::ifstream In(GoldenPath(ARelative), std::ios::binary);
  for (std::string Line; std::getline(In, Line);) R.push_back(Line);
  return R;
}

inline void WriteGolden(const std::string& ARelative, const std::vector<std::string>& ALines) {
  std::filesystem::create_directories(std::filesystem::path(GoldenPath(ARelative)).parent_path());
  std::ofstream Out(GoldenPath(ARelative), std::ios::binary | std::ios::trunc);
  for (const std::string& Line : ALines) Out << Line << '\n';
}

// ALines equal the golden file line by line; the first difference is named. Lines hold no line break.
inline ::testing::AssertionResult MatchesGolden(const std::vector<std::string>& ALines, const std::string& ARelative) {
  if (UpdatingGolden()) {
    WriteGolden(ARelative, ALines);
    return ::testing::AssertionSuccess();
  }
  const std::vector<std::string> Golden = GoldenLines(ARelative);
  if (Golden.empty()) return ::testing::AssertionFailure() << GoldenPath(ARelative) << " is missing or empty";
  for (std::size_t I = 0; I < std::max(ALines.size(), Golden.size()); ++I) {
    const std::string Got = I < ALines.size() ? ALines[I] : "(nothing)";
    const std::string Want = I < Golden.size() ? Golden[I] : "(nothing)";
    if (Got != Want)
      return ::testing::AssertionFailure()
             << ARelative << " line " << I + 1 << ":\n  expected: " << Want << "\n  got:      " << Got;
  }
  return ::testing::AssertionSuccess();
}

}  // namespace eeb::test

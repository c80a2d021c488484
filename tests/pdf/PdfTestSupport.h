#pragma once

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"

namespace eeb::test {

// The page content stream of one of our files, cut at its stated /Length.
inline std::string ContentStream(const std::string& APdfBytes) {
  const auto L = APdfBytes.find("/Length ");
  if (L == std::string::npos) return {};
  const std::size_t Length = std::stoul(APdfBytes.substr(L + 8));
  const auto S = APdfBytes.find("stream\r\n", L);
  if (S == std::string::npos) return {};
  return APdfBytes.substr(S + 8, Length);
}

// Every content stream of one of our files, in file order, which is page order.
inline std::vector<std::string> ContentStreams(const std::string& APdfBytes) {
  std::vector<std::string> R;
  std::size_t Pos = 0;
  for (;;) {
    const auto L = APdfBytes.find("/Length ", Pos);
    if (L == std::string::npos) return R;
    const auto S = APdfBytes.find("stream\r\n", L);
    if (S == std::string::npos) return R;
    R.push_back(APdfBytes.substr(S + 8, std::stoul(APdfBytes.substr(L + 8))));
    Pos = S + 8 + R.back().size();  // past the stream, whatever text it holds
  }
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

// Windows-1252 bytes back to UTF-8, as a reader maps /WinAnsiEncoding; the unused bytes 0x81, 0x8D,
// 0x8F, 0x90 and 0x9D come back as the C1 controls of the same number.
inline std::string Win1252ToUtf8(const std::string& S) {
  static constexpr char32_t Specials[32] = {
      0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
      0x2039, 0x0152, 0x8D,   0x017D, 0x8F,   0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178,
  };
  std::string R;
  for (const char Ch : S) {
    const auto B = static_cast<unsigned char>(Ch);
    const char32_t C = B >= 0x80 && B < 0xA0 ? Specials[B - 0x80] : B;
    if (C < 0x80) {
      R += static_cast<char>(C);
    } else if (C < 0x800) {
      R += static_cast<char>(0xC0 | (C >> 6));
      R += static_cast<char>(0x80 | (C & 0x3F));
    } else {
      R += static_cast<char>(0xE0 | (C >> 12));
      R += static_cast<char>(0x80 | ((C >> 6) & 0x3F));
      R += static_cast<char>(0x80 | (C & 0x3F));
    }
  }
  return R;
}

// What pdfinfo lists of a file, field by field (properties as UTF-8, dates in ISO form); fails the test if
// it cannot read the file.
inline std::map<std::string, std::string> PdfInfo(const std::string& APdf) {
  const TCommandResult R = RunCommand("pdfinfo -enc UTF-8 -isodates " + Quoted(APdf));
  EXPECT_EQ(R.ExitCode, 0) << R.Output;
  std::map<std::string, std::string> Fields;
  std::istringstream In(R.Output);
  for (std::string Line; std::getline(In, Line);) {
    const auto Colon = Line.find(':');
    if (Colon == std::string::npos) continue;
    const auto Value = Line.find_first_not_of(' ', Colon + 1);
    Fields[Line.substr(0, Colon)] = Value == std::string::npos ? "" : Line.substr(Value);
  }
  return Fields;
}

using TTempDirTest = ::eeb::test::TTempDirTest;

}  // namespace eeb::test

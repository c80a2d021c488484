// The court-list look-up on fuzzed list bytes. An input is the code to look up, a line feed, and the
// list file. An input that starts with byte 01 instead describes rows, from which a well-formed list
// is written: then the look-up must find exactly the first row whose code matches.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <fuzzer/FuzzedDataProvider.h>

#include "eeb/uEEBErrors.h"
#include "eeb/uText.h"
#include "fuzz/FuzzSupport.h"
#include "eeb/uCodeList.h"

using namespace eeb;
using eeb::fuzz::Require;

namespace {

constexpr char GeneratedListMark = '\x01';
constexpr std::size_t MaxRows = 8;

// The look-up's answer, or the message it failed with.
struct TOutcome {
  bool Failed = false;
  std::string Text;
  bool operator==(const TOutcome&) const = default;
};

TOutcome LookUp(const std::string& AFile, const std::string& ACode) {
  TOutcome R;
  try {
    R.Text = FindCodeListValue(AFile, ACode);
  } catch (const Exception& E) {
    R.Failed = true;
    R.Text = E.what();
  }
  return R;
}

std::string SwapAsciiCase(std::string S) {
  for (char& C : S)
    if (C >= 'a' && C <= 'z')
      C = static_cast<char>(C - 'a' + 'A');
    else if (C >= 'A' && C <= 'Z')
      C = static_cast<char>(C - 'A' + 'a');
  return S;
}

// Any list: the answer is trimmed, and the code's ASCII case does not matter.
void CheckAnyList(std::string_view AInput) {
  static const std::string List = fuzz::ScratchPath("GDS.Gerichte.xml");
  const std::size_t Lf = AInput.find('\n');
  if (Lf == std::string_view::npos) return;
  const std::string Code(AInput.substr(0, Lf));
  fuzz::WriteScratch(List, AInput.substr(Lf + 1));

  const TOutcome R = LookUp(List, Code);
  if (!R.Failed) Require(TrimControl(R.Text) == R.Text, "the value is not trimmed");
  if (IsBlank(Code)) Require(R == TOutcome{}, "a blank code found something");
  Require(LookUp(List, SwapAsciiCase(Code)) == R, "the code's ASCII case changed the answer");
}

// Text as a cell holds it: the markup characters escaped, no zero byte (which ends pugixml's input).
std::string CellText(const std::string& S) {
  std::string R;
  for (char C : S) {
    if (C == '&')
      R += "&amp;";
    else if (C == '<')
      R += "&lt;";
    else if (C == '\0')
      R += ' ';
    else
      R += C;
  }
  return R;
}

// What the reader makes of a cell: line ends normalised, control characters trimmed off the ends.
std::string CellValue(const std::string& S) {
  std::string R;
  for (std::size_t I = 0; I < S.size(); ++I) {
    const char C = S[I] == '\0' ? ' ' : S[I];
    if (C == '\r' && I + 1 < S.size() && S[I + 1] == '\n') continue;
    R += C == '\r' ? '\n' : C;
  }
  return TrimControl(R);
}

void CheckGeneratedList(std::string_view AInput) {
  static const std::string List = fuzz::ScratchPath("generated.xml");
  FuzzedDataProvider F(reinterpret_cast<const std::uint8_t*>(AInput.data()), AInput.size());
  std::vector<std::pair<std::string, std::string>> Rows(F.ConsumeIntegralInRange<std::size_t>(0, MaxRows));
  for (auto& [Code, Value] : Rows) {
    Code = F.ConsumeRandomLengthString();
    Value = F.ConsumeRandomLengthString();
  }
  const std::string Wanted = F.ConsumeRandomLengthString();

  std::string Xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<gc:CodeList xmlns:gc=\"http://docs.oasis-open.org/codelist/ns/genericode/1.0/\">\n<SimpleCodeList>\n";
  for (const auto& [Code, Value] : Rows)
    Xml += "<Row><Value ColumnRef=\"code\"><SimpleValue>" + CellText(Code) +
           "</SimpleValue></Value><Value ColumnRef=\"wert\"><SimpleValue>" + CellText(Value) +
           "</SimpleValue></Value></Row>\n";
  Xml += "</SimpleCodeList>\n</gc:CodeList>\n";
  fuzz::WriteScratch(List, Xml);

  TOutcome Expected;
  if (!IsBlank(Wanted))
    for (const auto& [Code, Value] : Rows)
      if (SameTextAscii(CellValue(Code), Wanted)) {
        Expected.Text = CellValue(Value);
        break;
      }
  Require(LookUp(List, Wanted) == Expected, "the look-up missed the first matching row");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::InitialiseRun();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* AData, std::size_t ASize) {
  const std::string_view Input(reinterpret_cast<const char*>(AData), ASize);
  if (!Input.empty() && Input[0] == GeneratedListMark)
    CheckGeneratedList(Input.substr(1));
  else
    CheckAnyList(Input);
  return 0;
}

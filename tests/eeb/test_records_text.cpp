#include <iterator>
#include <string>
#include <tuple>

#include <gtest/gtest.h>

#include "eeb/uEEBService.h"
#include "tests/eeb/EebTestSupport.h"

namespace eeb::test {
namespace {

TEST(Records, DefaultOptions) {
  const TDateTime Before = TodayLocal();
  const TEEBCreateOptions O = TEEBCreateOptions::Default();
  const TDateTime After = TodayLocal();
  EXPECT_TRUE(O.Accepted);
  EXPECT_EQ(O.RejectionCode, "1");  // although nothing is refused
  EXPECT_EQ(O.RejectionText, "");
  EXPECT_FALSE(O.DeviatingRecipient);
  EXPECT_TRUE(O.CreatePdf);
  EXPECT_EQ(O.ReceiptDate, DateOf(O.ReceiptDate));  // midnight
  EXPECT_TRUE(O.ReceiptDate == Before || O.ReceiptDate == After);
}

TEST(Records, CopiesShareNothing) {
  TEEBRequestData A;
  A.OriginalOwnMessageID = "id";
  A.AbsenderHin = {TEEBPartnerKind::epGericht, "K1101", "3.6"};
  A.ReportItems = {{"1", "001", "2024-03-14", "Brief"}};
  TEEBRequestData B = A;
  B.OriginalOwnMessageID += "-2";
  B.AbsenderHin.Value = "X";
  B.ReportItems[0].Anzeigename = "geändert";
  B.ReportItems.push_back({});
  EXPECT_EQ(A.OriginalOwnMessageID, "id");
  EXPECT_EQ(A.AbsenderHin.Value, "K1101");
  ASSERT_EQ(A.ReportItems.size(), 1u);
  EXPECT_EQ(A.ReportItems[0].Anzeigename, "Brief");
  static_assert(sizeof(TEEBPartnerKind) == 1);
  static_assert(static_cast<int>(TEEBPartnerKind::epFinanzbehoerde) == 3);
}

TEST(Text, TrimAndBlank) {
  const struct {
    std::string In, Trimmed;
  } Cases[] = {
      {"", ""},
      {std::string("\0 \x1F x \x7F \x20", 8), "x \x7F"},
      {"\xC2\xA0 a \xC2\xA0", "\xC2\xA0 a \xC2\xA0"},  // U+00A0 is not trimmed
      {"\r\n\t", ""},
      {"a\r\nb", "a\r\nb"},
  };
  for (const auto& C : Cases) {
    EXPECT_EQ(TrimControl(C.In), C.Trimmed) << C.In;
    EXPECT_EQ(IsBlank(C.In), C.Trimmed.empty()) << C.In;
  }
}

TEST(Text, NamesMatchWithAsciiLettersFolded) {
  EXPECT_TRUE(SameTextAscii("ruecksendungEEB.erforderlich", "RUECKSENDUNGeeb.ERFORDERLICH"));
  EXPECT_FALSE(SameTextAscii("Äkte", "äkte"));  // only a-z fold
  EXPECT_FALSE(SameTextAscii("akte", "akte "));
  EXPECT_FALSE(SameTextAscii("[", "{"));  // 0x5B and 0x7B differ by the case bit but are no letters
  EXPECT_EQ(LowerAscii("TRUE Ä"), "true Ä");
}

TEST(Text, CharactersCountedNeverSplit) {
  const std::string S = "aä€😀b";  // 1, 2, 3, 4 and 1 bytes
  EXPECT_EQ(Utf8Length(S), 5u);
  const char* const Left[] = {"", "a", "aä", "aä€", "aä€😀", "aä€😀b", "aä€😀b"};
  for (std::size_t N = 0; N < std::size(Left); ++N) EXPECT_EQ(Utf8Left(S, N), Left[N]) << N;
}

TEST(DateTime, EncodeDecodeAndDateOf) {
  const TDateTimeParts P{2024, 2, 29, 23, 59, 59, 999};
  const TDateTime V = EncodeDateTime(P);
  const TDateTimeParts Q = DecodeDateTime(V);
  EXPECT_EQ(std::tie(Q.Year, Q.Month, Q.Day, Q.Hour, Q.Minute, Q.Second, Q.Millisecond),
            std::tie(P.Year, P.Month, P.Day, P.Hour, P.Minute, P.Second, P.Millisecond));
  EXPECT_EQ(EncodeDateTime({1899, 12, 30}), 0.0);
  EXPECT_EQ(EncodeDateTime({2024, 3, 15, 12}), 45366.5);
  EXPECT_EQ(DateOf(V), EncodeDateTime({2024, 2, 29}));
  EXPECT_EQ(FormatGermanDate(V), "29.02.2024");
}

}  // namespace
}  // namespace eeb::test

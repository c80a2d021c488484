/*
 * Checks the value helpers of the eEB code on fixed examples: the request and option records, text
 * trimming and folding, date conversion, path names and the fingerprint. Nearly all tests keep a
 * table of inputs with expected results and loop over it, streaming the input into the failure
 * message so that a broken row names itself. The date tests go through the same TDateTime number,
 * a count of days with the time as its fraction, so encoding, decoding and formatting are checked
 * against each other. Apart from the calls for today's date in Germany, inputs are constants and
 * no test leaves state behind for another.
 */
#include <functional>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <tuple>

#include <gtest/gtest.h>

#include "eeb/uEEBService.h"
#include "eeb/uFingerprint.h"
#include "eeb/uPath.h"
#include "tests/eeb/EebTestSupport.h"

namespace eeb::test {
namespace {

TEST(Records, DefaultOptions) {
  // The date is read before and after the defaults are made, because midnight in Germany may pass
  // in between. The receipt date then equals one of the two readings, and the test does not fail
  // by the clock.
  const TDateTime Before = TodayInGermany();
  const TEEBCreateOptions O = TEEBCreateOptions::Default();
  const TDateTime After = TodayInGermany();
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
  // B is changed in each way a shared part would show: a string, a field of the nested partner, an
  // existing list item and the length of the list. A must keep all four.
  TEEBRequestData B = A;
  B.OriginalOwnMessageID += "-2";
  B.AbsenderHin.Value = "X";
  B.ReportItems[0].Anzeigename = "geändert";
  B.ReportItems.push_back({});
  EXPECT_EQ(A.OriginalOwnMessageID, "id");
  EXPECT_EQ(A.AbsenderHin.Value, "K1101");
  ASSERT_EQ(A.ReportItems.size(), 1u);
  EXPECT_EQ(A.ReportItems[0].Anzeigename, "Brief");
  // These two are checked when the test is compiled: the kind takes one byte, and epFinanzbehoerde
  // has the number 3. An enumerator inserted before it would stop the build.
  static_assert(sizeof(TEEBPartnerKind) == 1);
  static_assert(static_cast<int>(TEEBPartnerKind::epFinanzbehoerde) == 3);
}

TEST(Records, SameCourtMessageByIdAsUuid) {
  const std::string Id = "a0512833-9ead-42ff-849b-e26839529acb";
  // White space around an id and the case of its hex letters do not matter, but one different last
  // digit or one extra character does. Two blank ids are equal as text and still do not count as
  // the same message.
  const struct {
    std::string A, B;
    bool Same;
  } Cases[] = {
      {Id, Id, true},
      {Id, "A0512833-9EAD-42FF-849B-E26839529ACB", true},
      {" " + Id + "\r\n", Id, true},
      {Id, "a0512833-9ead-42ff-849b-e26839529acc", false},
      {Id, Id + "0", false},
      {"", "", false},  // a blank id names no message
      {" ", " ", false},
      {"ä-1", "Ä-1", false},  // only ASCII letters fold
  };
  for (const auto& C : Cases) {
    EXPECT_EQ(SameCourtMessage(C.A, C.B), C.Same) << "\"" << C.A << "\" \"" << C.B << "\"";
    // The comparison is run with its arguments swapped as well, since the answer must not depend
    // on which id comes first.
    EXPECT_EQ(SameCourtMessage(C.B, C.A), C.Same) << "\"" << C.B << "\" \"" << C.A << "\"";
  }
}

TEST(Text, TrimAndBlank) {
  // The second row gives its length, 8, because it begins with a NUL byte that would end a plain C
  // string at once. Its bytes 00 20 1F 20 are cut from the front and the last 20 from the end,
  // while 7F stays: only bytes up to 0x20 are trimmed.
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
    // A text is blank exactly when trimming leaves nothing, so both functions must use the same
    // set of characters.
    EXPECT_EQ(IsBlank(C.In), C.Trimmed.empty()) << C.In;
  }
}

TEST(Text, NamesMatchWithAsciiLettersFolded) {
  EXPECT_TRUE(SameTextAscii("ruecksendungEEB.erforderlich", "RUECKSENDUNGeeb.ERFORDERLICH"));
  EXPECT_FALSE(SameTextAscii("Äkte", "äkte"));  // only a-z fold
  EXPECT_FALSE(SameTextAscii("akte", "akte "));
  EXPECT_FALSE(SameTextAscii("[", "{"));  // 0x5B and 0x7B differ by the case bit but are no letters
  // "Ä" is two bytes above 0x7F in UTF-8; both must come through unchanged, or the text would no
  // longer be valid UTF-8.
  EXPECT_EQ(LowerAscii("TRUE Ä"), "true Ä");
}

TEST(Text, CharactersCountedNeverSplit) {
  const std::string S = "aä€😀b";  // 1, 2, 3, 4 and 1 bytes
  // The string has 11 bytes but 5 characters, so a count of bytes would show here.
  EXPECT_EQ(Utf8Length(S), 5u);
  // Left[N] is what remains when N characters are asked for. The last entry asks for 6 of 5
  // characters and gets the whole string instead of an error.
  const char* const Left[] = {"", "a", "aä", "aä€", "aä€😀", "aä€😀b", "aä€😀b"};
  for (std::size_t N = 0; N < std::size(Left); ++N) EXPECT_EQ(Utf8Left(S, N), Left[N]) << N;
}

TEST(DateTime, EncodeDecodeAndDateOf) {
  // The last millisecond of a leap day is the hardest time to bring back: a fraction rounded up
  // would turn it into 1 March.
  const TDateTimeParts P{2024, 2, 29, 23, 59, 59, 999};
  const TDateTime V = EncodeDateTime(P);
  const TDateTimeParts Q = DecodeDateTime(V);
  // std::tie compares the parts as one tuple, field by field.
  EXPECT_EQ(std::tie(Q.Year, Q.Month, Q.Day, Q.Hour, Q.Minute, Q.Second, Q.Millisecond),
            std::tie(P.Year, P.Month, P.Day, P.Hour, P.Minute, P.Second, P.Millisecond));
  // Day 0 is 30 December 1899. 15 March 2024 is 45366 days later, and 12 hours add half a day,
  // which gives 45366.5.
  EXPECT_EQ(EncodeDateTime({1899, 12, 30}), 0.0);
  EXPECT_EQ(EncodeDateTime({2024, 3, 15, 12}), 45366.5);
  EXPECT_EQ(DateOf(V), EncodeDateTime({2024, 2, 29}));
  EXPECT_EQ(FormatGermanDate(V), "29.02.2024");
}

// What every reading of a date value says about it: the German date or the error it fails with.
std::string GermanDateOrError(TDateTime AValue) {
  // Success and failure both come back as text, so one column of a table can hold either.
  try {
    return FormatGermanDate(AValue);
  } catch (const Exception& E) {
    return E.what();
  }
}

TEST(DateTime, ImpossiblePartsAreRefusedNotRolledOver) {
  // Fields a row leaves out count as 0, as the time messages show: {2026, 3, 1, 24} is reported
  // with minute, second and millisecond 0. Years from 1 to 9999 are accepted; the rows with 0 and
  // 10000 lie just outside.
  const struct {
    TDateTimeParts Parts;
    const char* Message;  // nullptr: a real date
  } Cases[] = {
      {{2026, 2, 29}, "Ungültiges Datum: Tag 29, Monat 2, Jahr 2026."},
      {{2024, 2, 29}, nullptr},
      {{1900, 2, 29}, "Ungültiges Datum: Tag 29, Monat 2, Jahr 1900."},  // century, no leap year
      {{2000, 2, 29}, nullptr},
      {{2026, 4, 31}, "Ungültiges Datum: Tag 31, Monat 4, Jahr 2026."},
      {{2026, 13, 1}, "Ungültiges Datum: Tag 1, Monat 13, Jahr 2026."},
      {{2026, 0, 1}, "Ungültiges Datum: Tag 1, Monat 0, Jahr 2026."},
      {{2026, 1, 0}, "Ungültiges Datum: Tag 0, Monat 1, Jahr 2026."},
      {{2026, -1, -5}, "Ungültiges Datum: Tag -5, Monat -1, Jahr 2026."},
      {{0, 6, 1}, "Ungültiges Datum: Tag 1, Monat 6, Jahr 0."},
      {{10000, 1, 1}, "Ungültiges Datum: Tag 1, Monat 1, Jahr 10000."},
      {{1, 1, 1}, nullptr},
      {{9999, 12, 31, 23, 59, 59, 999}, nullptr},
      {{2026, 3, 1, 24}, "Ungültige Uhrzeit: Stunde 24, Minute 0, Sekunde 0, Millisekunde 0."},
      {{2026, 3, 1, 0, 60}, "Ungültige Uhrzeit: Stunde 0, Minute 60, Sekunde 0, Millisekunde 0."},
      {{2026, 3, 1, 0, 0, 0, -1}, "Ungültige Uhrzeit: Stunde 0, Minute 0, Sekunde 0, Millisekunde -1."},
  };
  for (const auto& C : Cases) {
    const TDateTimeParts& P = C.Parts;
    const std::string What = std::to_string(P.Year) + "-" + std::to_string(P.Month) + "-" + std::to_string(P.Day);
    try {
      // For an impossible date EncodeDateTime throws and the two checks below are skipped; the
      // message is then compared in the handler. If nothing is thrown, the row must have no
      // message and the parts must come back unchanged, so 31 April cannot quietly become 1 May.
      const TDateTimeParts Back = DecodeDateTime(EncodeDateTime(P));
      EXPECT_EQ(C.Message, nullptr) << What;
      EXPECT_EQ(std::tie(Back.Year, Back.Month, Back.Day, Back.Hour, Back.Minute, Back.Second, Back.Millisecond),
                std::tie(P.Year, P.Month, P.Day, P.Hour, P.Minute, P.Second, P.Millisecond))
          << What;
    } catch (const Exception& E) {
      // A real date that is refused is compared with a placeholder text, so the failure output
      // says what was expected.
      EXPECT_STREQ(E.what(), C.Message ? C.Message : "(a real date)") << What;
    }
  }
}

TEST(DateTime, ValuesOutsideTheRangeOrNotFiniteAreRefused) {
  // The valid range runs from First up to, but not including, AfterLast, measured after rounding
  // to whole milliseconds. Ms is one millisecond in days, about 1.16e-8. A quarter of it below
  // First still rounds to First, a whole one does not. At the other end AfterLast - Ms is the last
  // valid moment.
  const TDateTime First = EncodeDateTime({1, 1, 1});
  const TDateTime AfterLast = EncodeDateTime({9999, 12, 31}) + 1;
  const double Ms = 1.0 / 86400000;
  const std::string Range = " (erlaubt sind Daten vom 01.01.0001 bis zum 31.12.9999).";
  const struct {
    TDateTime Value;
    std::string Expected;  // FormatGermanDate's answer
  } Cases[] = {
      {First, "01.01.0001"},
      {First - Ms / 4, "01.01.0001"},  // rounds to the first millisecond
      {First - Ms, "Ungültiger Datumswert: -693593.0000000115" + Range},
      {First - 1, "Ungültiger Datumswert: -693594" + Range},
      {AfterLast - Ms, "31.12.9999"},
      {AfterLast, "Ungültiger Datumswert: 2958466" + Range},
      {1e12, "Ungültiger Datumswert: 1e+12" + Range},
      {-1e300, "Ungültiger Datumswert: -1e+300" + Range},
      {std::numeric_limits<double>::infinity(), "Ungültiger Datumswert: inf" + Range},
      {-std::numeric_limits<double>::infinity(), "Ungültiger Datumswert: -inf" + Range},
      {std::numeric_limits<double>::quiet_NaN(), "Ungültiger Datumswert: nan" + Range},
  };
  for (const auto& C : Cases) {
    EXPECT_EQ(GermanDateOrError(C.Value), C.Expected);
    // Every other reading of the value agrees: it works, or fails with the same message.
    const std::string Error = C.Expected.find("Ungültig") == std::string::npos ? "" : C.Expected;
    // The functions return different types, so each is wrapped in a lambda that drops the result;
    // only success or the error text counts here.
    for (const auto& Read : std::initializer_list<std::function<void()>>{
             [&] { DecodeDateTime(C.Value); }, [&] { DateOf(C.Value); }, [&] { CheckDateTime(C.Value); },
             [&] { FormatIsoDate(C.Value); }}) {
      try {
        Read();
        // Reached only when the call went through, which is right only for rows without an error.
        // A row that should be refused fails here because its message is not empty.
        EXPECT_EQ("", Error);
      } catch (const Exception& E) {
        EXPECT_EQ(E.what(), Error);
      }
    }
  }
  EXPECT_EQ(FormatIsoDate(First), "0001-01-01");
  EXPECT_EQ(FormatIsoDate(AfterLast - Ms), "9999-12-31");
  EXPECT_THROW(FormatIsoDateTimeUTC(std::numeric_limits<double>::quiet_NaN()), Exception);
}

// What people type for a date: every complete form gives its day, anything else nothing.
TEST(DateTime, TypedGermanDates) {
  const TDateTime Nov3 = EncodeDateTime({2026, 11, 3});
  // Day and month take one or two digits, the year two or four; without dots exactly six or eight
  // digits are read. "3.11.26" therefore means 2026, while the seven digits of "3112026" are
  // refused, since day and month cannot be told apart. Blanks are accepted around the date, not
  // inside it.
  const struct {
    const char* Typed;
    std::optional<TDateTime> Date;
  } Cases[] = {
      {"03.11.2026", Nov3},
      {"3.11.2026", Nov3},
      {"3.11.26", Nov3},
      {"03112026", Nov3},
      {"031126", Nov3},
      {" 03.11.2026\t", Nov3},
      {"29.02.2024", EncodeDateTime({2024, 2, 29})},
      {"1.1.0001", EncodeDateTime({1, 1, 1})},
      {"31.12.9999", EncodeDateTime({9999, 12, 31})},
      {"31.11.2026", std::nullopt},
      {"29.02.2026", std::nullopt},
      {"0.11.2026", std::nullopt},
      {"03.13.2026", std::nullopt},
      {"01.01.0000", std::nullopt},
      {"3.11.", std::nullopt},
      {"3.11", std::nullopt},
      {"3.11.2026.", std::nullopt},
      {"3.11.202", std::nullopt},
      {"3.11.20266", std::nullopt},
      {"003.11.2026", std::nullopt},
      {"3112026", std::nullopt},
      {"3. 11.2026", std::nullopt},
      {"+3.11.2026", std::nullopt},
      {"drei.11.2026", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& C : Cases) EXPECT_EQ(ParseGermanDate(C.Typed), C.Date) << C.Typed;
}

// A date as scripts write it: exactly yyyy-mm-dd, and a day that exists.
TEST(DateTime, IsoDates) {
  const std::optional<TDateTime> Nov3 = EncodeDateTime({.Year = 2026, .Month = 11, .Day = 3});
  // This form is stricter than the typed one: a trailing blank, a one-digit day or a two-digit
  // year already gives nothing.
  const std::pair<const char*, std::optional<TDateTime>> Cases[] = {
      {"2026-11-03", Nov3},         {"2026-11-31", std::nullopt},  {"2026-11-3", std::nullopt},
      {"26-11-03", std::nullopt},   {"2026-11-03 ", std::nullopt}, {"2026/11/03", std::nullopt},
      {"0000-01-01", std::nullopt}, {"03.11.2026", std::nullopt},  {"", std::nullopt},
  };
  for (const auto& [Text, Date] : Cases) EXPECT_EQ(ParseIsoDate(Text), Date) << Text;
}

// The day in Germany at moments in UTC around both switches of summer time (01:00 UTC on the last Sunday
// of March and of October) and around midnight there.
TEST(DateTime, TheDayInGermany) {
  const auto At = [](int AYear, int AMonth, int ADay, int AHour, int AMinute) {
    return EncodeDateTime({.Year = AYear, .Month = AMonth, .Day = ADay, .Hour = AHour, .Minute = AMinute});
  };
  const auto Day = [](int AYear, int AMonth, int ADay) {
    return EncodeDateTime({.Year = AYear, .Month = AMonth, .Day = ADay});
  };
  // Germany is one hour ahead of UTC in winter and two in summer: 21:59 UTC on 15 July is 23:59
  // there, and 23:30 UTC is already 01:30 on the 16th. In the last row one more hour would lead
  // into the year 10000, which cannot be encoded, so the last day stays.
  const std::pair<TDateTime, TDateTime> Cases[] = {
      {At(2026, 1, 15, 22, 59), Day(2026, 1, 15)},    // 23:59 CET
      {At(2026, 1, 15, 23, 0), Day(2026, 1, 16)},     // 00:00 CET
      {At(2026, 7, 15, 21, 59), Day(2026, 7, 15)},    // 23:59 CEST
      {At(2026, 7, 15, 23, 30), Day(2026, 7, 16)},    // 01:30 CEST
      {At(2026, 3, 28, 23, 30), Day(2026, 3, 29)},    // 00:30 CET, the night summer time starts
      {At(2026, 10, 24, 22, 30), Day(2026, 10, 25)},  // 00:30 CEST, the night it ends
      {At(2026, 10, 25, 22, 30), Day(2026, 10, 25)},  // 23:30 CET again
      {At(2026, 12, 31, 23, 0), Day(2027, 1, 1)},     // the year changes in Germany first
      {At(9999, 12, 31, 23, 30), Day(9999, 12, 31)},  // no day beyond the calendar
  };
  for (const auto& [Utc, Expected] : Cases) EXPECT_EQ(GermanDateOf(Utc), Expected) << FormatIsoDateTime(Utc);
  EXPECT_EQ(TodayInGermany(), DateOf(TodayInGermany()));
}

TEST(Path, ReportBesideTheAnswer) {
  // Only a dot after the last separator starts an extension, and only the last such dot.
  // "eeb.2024.final.xml" loses just ".xml", and the dot in the folder "a.b" is left alone.
  const std::pair<const char*, const char*> Cases[] = {
      {"/home/a/xjustiz_nachricht.xml", "/home/a/xjustiz_nachricht.pdf"},
      {"/home/a/antwort", "/home/a/antwort.pdf"},
      {"/home/a/eeb.2024.final.xml", "/home/a/eeb.2024.final.pdf"},
      {"/home/a.b/antwort", "/home/a.b/antwort.pdf"},
      {"/home/a/antwort.", "/home/a/antwort.pdf"},
      {"/home/a/.xml", "/home/a/.pdf"},
      {"antwort.xml", "antwort.pdf"},
  };
  for (const auto& [Xml, Pdf] : Cases) EXPECT_EQ(ReportFileNameFor(Xml), Pdf) << Xml;
    // On Linux a backslash is part of a name in every rule; on Windows it separates as "/" does.
#ifdef _WIN32
  EXPECT_EQ(ReportFileNameFor("C:\\Akten.2024\\antwort"), "C:\\Akten.2024\\antwort.pdf");
  EXPECT_EQ(FileNamePart("C:\\Akten\\antwort.xml"), "antwort.xml");
#else
  // Here the whole of "C:\Akten.2024\antwort" is one name. Its last dot stands before "2024", so
  // everything from there on is replaced.
  EXPECT_EQ(ReportFileNameFor("/a/C:\\Akten.2024\\antwort"), "/a/C:\\Akten.pdf");
  EXPECT_EQ(FileNamePart("/a/C:\\Akten\\antwort.xml"), "C:\\Akten\\antwort.xml");
  EXPECT_EQ(FolderPart("/a/C:\\Akten\\antwort.xml"), "/a/");
#endif
  // A path that ends in a separator names a folder, so its name part is empty.
  EXPECT_EQ(FileNamePart("/a/b/"), "");
}

// On Linux "\\" is a character of a name, so only "/" joins; Windows has its own cases.
TEST(Path, JoinedWithTheSeparatorOfTheSystem) {
  EEB_SKIP_ON_WINDOWS("a backslash inside a name");
  // The separator is added only if the folder does not already end in one, so the root gives
  // "/antwort.xml" and not two slashes. A backslash in the folder's name does not count as one.
  const std::tuple<const char*, const char*, const char*> Cases[] = {
      {"/home/a", "antwort.xml", "/home/a/antwort.xml"},
      {"/home/a/", "antwort.xml", "/home/a/antwort.xml"},
      {"/", "antwort.xml", "/antwort.xml"},
      {"ordner", "antwort.xml", "ordner/antwort.xml"},
      {"/home/a\\b", "antwort.xml", "/home/a\\b/antwort.xml"},
  };
  for (const auto& [Folder, Name, Joined] : Cases) EXPECT_EQ(JoinPath(Folder, Name), Joined) << Folder;
}

// However the bytes arrive, the fingerprint is the same; any change of a byte or the length changes it.
TEST(Fingerprint, SameForPiecesAndWholeAndChangesWithAnyByte) {
  std::string Bytes;
  // 251 is prime, so the values repeat only after 251 bytes and pieces of the lengths below fall
  // on different content.
  for (int I = 0; I < 1000; ++I) Bytes += static_cast<char>(I * 7 % 251);
  const TFingerprint Whole = FingerprintOf(Bytes);
  for (const std::size_t Piece : {1u, 3u, 8u, 13u, 999u}) {
    TFingerprintBuilder B;
    // Extend is given everything that has arrived so far, not just the new piece: with pieces of 3
    // it sees the first 3, 6, 9 bytes and so on. The loop stops before the end, and Finish gets
    // the whole text to take in the rest.
    for (std::size_t End = Piece; End < Bytes.size(); End += Piece) B.Extend(std::string_view(Bytes).substr(0, End));
    EXPECT_EQ(B.Finish(Bytes), Whole) << Piece;
  }
  // The changed bytes are the first, the last, one near the end, and the two on either side of the
  // eighth byte's end. Flipping the lowest bit is the smallest change possible.
  for (const std::size_t At : {0u, 7u, 8u, 995u, 999u}) {
    std::string Changed = Bytes;
    Changed[At] = static_cast<char>(Changed[At] ^ 1);
    EXPECT_NE(FingerprintOf(Changed), Whole) << At;
  }
  // A zero byte at the end adds no bits that are set, so these two lines show that the length
  // counts too.
  EXPECT_NE(FingerprintOf(Bytes + std::string(1, '\0')), Whole);
  EXPECT_NE(FingerprintOf(""), FingerprintOf(std::string(1, '\0')));
}

}  // namespace
}  // namespace eeb::test

/*
 * Converts between TDateTime, a double that counts days from 30.12.1899 with the time of day as
 * its fraction, and calendar fields, UTC, and German, ISO and PDF texts. Calculations run in whole
 * milliseconds: ToMs checks the range and rounds, integer arithmetic follows, and FromMs turns the
 * result back into days. Formatting decodes the value and pads its fields. Parsing cuts a text
 * into day, month and year for DateOfParts, which gives none for a bad date where EncodeDateTime
 * throws. The functions that turn ISO text into German text only rearrange characters and make no
 * TDateTime.
 */
#include "eeb/uDateTime.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <optional>
#include <string_view>
#include <vector>

#include "eeb/uEEBErrors.h"
#include "eeb/uSystem.h"
#include "eeb/uText.h"
#include "eeb/uUtf8.h"

namespace eeb {

namespace {
using namespace std::chrono;

constexpr long long MsPerDayInt = 86400000LL;
constexpr double MsPerDay = 86400000.0;
constexpr int MinYear = 1, MaxYear = 9999;  // what xs:date and a four-digit year can carry
constexpr int HoursPerDay = 24, MinutesPerHour = 60, SecondsPerMinute = 60, MsPerSecond = 1000;
// Day 0 of the count. MinMs and MaxMs are calculated from it, so it has to be defined before them.
const sys_days Epoch = sys_days{year{1899} / December / 30};
const long long MinMs = (sys_days{year{MinYear} / January / 1} - Epoch).count() * MsPerDayInt;
// The last millisecond of MaxYear: one less than the first of the year after.
const long long MaxMs = (sys_days{year{MaxYear + 1} / January / 1} - Epoch).count() * MsPerDayInt - 1;

TDateTime FromMs(long long AMs) { return static_cast<double>(AMs) / MsPerDay; }

// Rounds down where "/" rounds towards zero: -1 ms belongs to day -1, not to day 0. B must not be
// 0.
long long FloorDiv(long long A, long long B) { return A / B - ((A % B != 0) && ((A < 0) != (B < 0))); }

// The shortest text that reads back as the same double ("nan", "inf" and "1e+12" included), in
// every locale.
std::string NumberText(double AValue) {
  // 64 characters hold the shortest form of any double, so the error code needs no check. to_chars
  // writes no final zero; R.ptr marks the end.
  char Buf[64];
  const auto R = std::to_chars(Buf, Buf + sizeof Buf, AValue);
  return std::string(Buf, R.ptr);
}

[[noreturn]] void ThrowOutOfRange(TDateTime AValue) {
  throw Exception("Ungültiger Datumswert: " + NumberText(AValue) +
                  " (erlaubt sind Daten vom 01.01.0001 bis zum 31.12.9999).");
}

// Whole milliseconds since the epoch. Anything outside 0001-01-01 ... 9999-12-31 fails, and a value far
// outside fails before it is converted, where it would overflow.
long long ToMs(TDateTime AValue) {
  // NaN passes every comparison below as false, hence the test with isfinite. The bounds are one
  // millisecond wider here because the product may lie a fraction beyond the limit and still round
  // to a valid value; the exact test follows after rounding.
  const double Ms = AValue * MsPerDay;
  if (!std::isfinite(Ms) || Ms < static_cast<double>(MinMs - 1) || Ms > static_cast<double>(MaxMs + 1))
    ThrowOutOfRange(AValue);
  // Most milliseconds have no exact double, so the product may fall just short of the whole
  // number; cutting off instead of rounding would lose a millisecond.
  const long long R = std::llround(Ms);
  if (R < MinMs || R > MaxMs) ThrowOutOfRange(AValue);
  return R;
}

bool IsCalendarDate(const TDateTimeParts& P) {
  if (P.Year < MinYear || P.Year > MaxYear || P.Month < 1 || P.Month > 12 || P.Day < 1) return false;
  // The last day follows from year and month, so 29 February passes for 2024 and fails for 2023.
  const year_month_day_last Last{year{P.Year} / month{static_cast<unsigned>(P.Month)} / last};
  return static_cast<unsigned>(P.Day) <= static_cast<unsigned>(Last.day());
}

// Neither 24:00 nor a leap second such as 23:59:60 counts as a time of day.
bool IsTimeOfDay(const TDateTimeParts& P) {
  return P.Hour >= 0 && P.Hour < HoursPerDay && P.Minute >= 0 && P.Minute < MinutesPerHour && P.Second >= 0 &&
         P.Second < SecondsPerMinute && P.Millisecond >= 0 && P.Millisecond < MsPerSecond;
}
}  // namespace

// Throws Exception for fields that are no date or no time, the date being checked first.
// 01.01.1900 06:00 is two days after the epoch and gives 2.25.
TDateTime EncodeDateTime(const TDateTimeParts& P) {
  if (!IsCalendarDate(P))
    throw Exception("Ungültiges Datum: Tag " + std::to_string(P.Day) + ", Monat " + std::to_string(P.Month) +
                    ", Jahr " + std::to_string(P.Year) + ".");
  if (!IsTimeOfDay(P))
    throw Exception("Ungültige Uhrzeit: Stunde " + std::to_string(P.Hour) + ", Minute " + std::to_string(P.Minute) +
                    ", Sekunde " + std::to_string(P.Second) + ", Millisekunde " + std::to_string(P.Millisecond) + ".");
  // The casts to unsigned rely on the check above: month and day are at least 1 here.
  const sys_days D{year{P.Year} / month{static_cast<unsigned>(P.Month)} / day{static_cast<unsigned>(P.Day)}};
  const long long Days = (D - Epoch).count();
  const long long Ms =
      ((static_cast<long long>(P.Hour) * MinutesPerHour + P.Minute) * SecondsPerMinute + P.Second) * MsPerSecond +
      P.Millisecond;
  return FromMs(Days * MsPerDayInt + Ms);
}

// Throws outside the range, through ToMs. The day is rounded down, so the rest is never negative
// even before the epoch: -0.25 is day -1 with 18 hours left, 29.12.1899 18:00.
TDateTimeParts DecodeDateTime(TDateTime AValue) {
  const long long Ms = ToMs(AValue);
  const long long Days = FloorDiv(Ms, MsPerDayInt);
  long long Rest = Ms - Days * MsPerDayInt;
  const year_month_day Ymd{Epoch + days{Days}};
  TDateTimeParts P;
  P.Year = static_cast<int>(Ymd.year());
  P.Month = static_cast<int>(static_cast<unsigned>(Ymd.month()));
  P.Day = static_cast<int>(static_cast<unsigned>(Ymd.day()));
  P.Millisecond = static_cast<int>(Rest % MsPerSecond);
  Rest /= MsPerSecond;
  P.Second = static_cast<int>(Rest % SecondsPerMinute);
  Rest /= SecondsPerMinute;
  P.Minute = static_cast<int>(Rest % MinutesPerHour);
  P.Hour = static_cast<int>(Rest / MinutesPerHour);
  return P;
}

// ToMs is called only for the exception it throws; its result is not needed.
void CheckDateTime(TDateTime AValue) { ToMs(AValue); }

TDateTime NowLocal() { return EncodeDateTime(LocalNow()); }

// Today by the computer's own clock setting; TodayInGermany does not depend on its time zone.
TDateTime TodayLocal() { return DateOf(NowLocal()); }

TDateTime DateOf(TDateTime AValue) { return FromMs(FloorDiv(ToMs(AValue), MsPerDayInt) * MsPerDayInt); }

namespace {

constexpr int CetOffsetHours = 1, CestOffsetHours = 2, SwitchHourUtc = 1;

// 01:00 UTC of the last Sunday of AMonth in AYear, in milliseconds since the epoch.
long long SummerTimeSwitch(int AYear, unsigned AMonth) {
  const sys_days Day{year{AYear} / month{AMonth} / Sunday[last]};
  return (Day - Epoch).count() * MsPerDayInt + SwitchHourUtc * MinutesPerHour * SecondsPerMinute * MsPerSecond;
}

}  // namespace

// Midnight of the day it is in Germany at the given UTC time. 01.07.2024 22:30 UTC is 00:30 in
// summer time and gives 02.07.2024; 22:30 UTC in January is 23:30 and stays on the same day.
TDateTime GermanDateOf(TDateTime AUtcValue) {
  const long long Ms = ToMs(AUtcValue);
  // The UTC year will do: both switches lie months away from the turn of the year.
  const int Year = DecodeDateTime(AUtcValue).Year;
  // Summer time includes the instant of the March switch and excludes that of the October switch.
  const bool Summer = Ms >= SummerTimeSwitch(Year, 3) && Ms < SummerTimeSwitch(Year, 10);
  const long long HourMs = static_cast<long long>(MinutesPerHour) * SecondsPerMinute * MsPerSecond;
  const long long Local = Ms + (Summer ? CestOffsetHours : CetOffsetHours) * HourMs;
  // In the last hour of 31.12.9999 the German time would fall into the year 10000, which ToMs
  // refuses; the UTC date stands instead.
  if (Local > MaxMs) return DateOf(AUtcValue);
  return FromMs(FloorDiv(Local, MsPerDayInt) * MsPerDayInt);
}

TDateTime TodayInGermany() {
  const long long SinceUnix = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
  // The system clock counts from 1970; these 25569 days move its count to this epoch.
  const long long UnixFromEpoch = (sys_days{year{1970} / January / 1} - Epoch).count() * MsPerDayInt;
  return GermanDateOf(FromMs(SinceUnix + UnixFromEpoch));
}

// The offset is what local time is ahead of UTC, so it is subtracted: with 7200 seconds, 12:00
// becomes 10:00. Without an offset the value comes back unchanged.
TDateTime LocalToUtc(TDateTime AValue) {
  const std::optional<long long> Offset = UtcOffsetSeconds(DecodeDateTime(AValue));
  if (!Offset) return AValue;
  return FromMs(ToMs(AValue) - *Offset * MsPerSecond);
}

namespace {

// Widths of the fields of a date and a time, in digits.
constexpr std::size_t MaxDayOrMonthDigits = 2, ShortYearDigits = 2, LongYearDigits = 4;
constexpr std::size_t TwoDigits = 2, MsDigits = 3;

// AValue with zeros in front to AWidth digits, as "%0*d" prints it; no value here is negative.
std::string Padded(long long AValue, std::size_t AWidth) {
  char Buf[24];
  const auto R = std::to_chars(Buf, Buf + sizeof Buf, AValue);
  const auto Digits = static_cast<std::size_t>(R.ptr - Buf);
  // A number that already has AWidth digits or more gets no zeros and is never cut.
  std::string S(Digits < AWidth ? AWidth - Digits : 0, '0');
  return S.append(Buf, R.ptr);
}

std::string GermanDate(const TDateTimeParts& P) {
  return Padded(P.Day, TwoDigits) + '.' + Padded(P.Month, TwoDigits) + '.' + Padded(P.Year, LongYearDigits);
}

std::string IsoDate(const TDateTimeParts& P) {
  return Padded(P.Year, LongYearDigits) + '-' + Padded(P.Month, TwoDigits) + '-' + Padded(P.Day, TwoDigits);
}

}  // namespace

std::string FormatGermanDate(TDateTime AValue) {
  const TDateTimeParts P = DecodeDateTime(AValue);
  return GermanDate(P);
}

namespace {

// A two-digit year typed today means this century.
constexpr int ShortYearCentury = 2000;

// An empty text is no number, so "1..2024" fails for its missing month.
bool AllDigits(std::string_view S) {
  for (const char C : S)
    if (C < '0' || C > '9') return false;
  return !S.empty();
}

// Expects what DateOfParts has checked, one to four digits, so from_chars can neither fail nor
// overflow.
int NumberOf(std::string_view ADigits) {
  int R = 0;
  std::from_chars(ADigits.data(), ADigits.data() + ADigits.size(), R);
  return R;
}

std::optional<TDateTime> DateOfParts(std::string_view ADay, std::string_view AMonth, std::string_view AYear) {
  if (!AllDigits(ADay) || !AllDigits(AMonth) || !AllDigits(AYear)) return std::nullopt;
  if (ADay.size() > MaxDayOrMonthDigits || AMonth.size() > MaxDayOrMonthDigits) return std::nullopt;
  if (AYear.size() != ShortYearDigits && AYear.size() != LongYearDigits) return std::nullopt;
  TDateTimeParts P;
  P.Day = NumberOf(ADay);
  P.Month = NumberOf(AMonth);
  // "24" becomes 2024 and "99" becomes 2099, while "0024" has four digits and stays the year 24.
  P.Year = NumberOf(AYear) + (AYear.size() == ShortYearDigits ? ShortYearCentury : 0);
  // Checked before encoding, so that a typed 31.02.2024 gives none instead of an exception.
  if (!IsCalendarDate(P)) return std::nullopt;
  return EncodeDateTime(P);
}

}  // namespace

// "1.2.24", "010224" and "01022024" all give 01.02.2024. Without dots the length must be exactly
// six or eight, since nothing else tells where a field ends.
std::optional<TDateTime> ParseGermanDate(std::string_view AText) {
  const std::string_view S = TrimmedControl(AText);
  const std::size_t FirstDot = S.find('.');
  if (FirstDot == std::string_view::npos) {
    // Digits only: two for the day, two for the month, the rest for the year.
    constexpr std::size_t DayAndMonth = 2 * MaxDayOrMonthDigits;
    if (S.size() != DayAndMonth + ShortYearDigits && S.size() != DayAndMonth + LongYearDigits) return std::nullopt;
    return DateOfParts(S.substr(0, MaxDayOrMonthDigits), S.substr(MaxDayOrMonthDigits, MaxDayOrMonthDigits),
                       S.substr(DayAndMonth));
  }
  const std::size_t SecondDot = S.find('.', FirstDot + 1);
  if (SecondDot == std::string_view::npos) return std::nullopt;
  // A third dot stays in the year part, where AllDigits refuses it.
  return DateOfParts(S.substr(0, FirstDot), S.substr(FirstDot + 1, SecondDot - FirstDot - 1), S.substr(SecondDot + 1));
}

// Seconds are dropped, not rounded: 14:05:59 reads 14:05.
std::string FormatGermanDateTimeToMinute(TDateTime AValue) {
  const TDateTimeParts P = DecodeDateTime(AValue);
  return GermanDate(P) + ' ' + Padded(P.Hour, TwoDigits) + ':' + Padded(P.Minute, TwoDigits);
}

std::string FormatIsoDate(TDateTime AValue) {
  const TDateTimeParts P = DecodeDateTime(AValue);
  return IsoDate(P);
}

// The "Z" is appended without any conversion, so the value must already be in UTC.
std::string FormatIsoDateTime(TDateTime AUtcValue) {
  const TDateTimeParts P = DecodeDateTime(AUtcValue);
  return IsoDate(P) + 'T' + Padded(P.Hour, TwoDigits) + ':' + Padded(P.Minute, TwoDigits) + ':' +
         Padded(P.Second, TwoDigits) + '.' + Padded(P.Millisecond, MsDigits) + 'Z';
}

std::string FormatIsoDateTimeUTC(TDateTime AValue) { return FormatIsoDateTime(LocalToUtc(AValue)); }

// The zone is the difference of the two values, which must mean the same instant: 14:00 local and
// 12:00 UTC end in +02'00'.
std::string FormatPdfDate(TDateTime ALocalValue, TDateTime AUtcValue) {
  const TDateTimeParts P = DecodeDateTime(ALocalValue);
  const std::string Local = "D:" + Padded(P.Year, LongYearDigits) + Padded(P.Month, TwoDigits) +
                            Padded(P.Day, TwoDigits) + Padded(P.Hour, TwoDigits) + Padded(P.Minute, TwoDigits) +
                            Padded(P.Second, TwoDigits);
  constexpr long long MsPerMinute = SecondsPerMinute * MsPerSecond;
  const long long OffsetMinutes = std::llround(static_cast<double>(ToMs(ALocalValue) - ToMs(AUtcValue)) / MsPerMinute);
  // Hours and minutes come from the amount without its sign, since "/" and "%" of a negative
  // number would give negative parts: -210 becomes -03'30'.
  const long long Minutes = OffsetMinutes < 0 ? -OffsetMinutes : OffsetMinutes;
  // A zone's hours end at 23; with a difference of a day or more the date goes without a zone.
  if (Minutes >= HoursPerDay * MinutesPerHour) return Local;
  return Local + (OffsetMinutes < 0 ? '-' : '+') + Padded(Minutes / MinutesPerHour, TwoDigits) + '\'' +
         Padded(Minutes % MinutesPerHour, TwoDigits) + '\'';
}

namespace {

// Splits UTF-8 into its characters, the way Utf8Length counts them.
std::vector<std::string_view> Characters(std::string_view S) {
  std::vector<std::string_view> R;
  std::size_t Start = 0;
  // Starts at 1 because the first byte opens a character whatever it is; an empty text gives no
  // characters. The views point into S, which must outlive them.
  for (std::size_t I = 1; I <= S.size(); ++I)
    if (I == S.size() || !IsUtf8Continuation(S[I])) {
      R.push_back(S.substr(Start, I - Start));
      Start = I;
    }
  return R;
}

// Both ends are included, and the caller must have made sure that C holds ATo characters.
std::string Join(const std::vector<std::string_view>& C, std::size_t AFrom, std::size_t ATo) {
  std::string R;
  for (std::size_t I = AFrom; I <= ATo; ++I) R += C[I - 1];  // positions count from 1
  return R;
}

}  // namespace

// "2024-03-05" becomes "05.03.2024", and anything after the tenth character is dropped. A text
// that is too short or lacks the two hyphens comes back as it is.
std::string IsoDateToGermanDate(const std::string& S) {
  const auto C = Characters(S);
  if (C.size() < 10 || C[4] != "-" || C[7] != "-") return S;
  return Join(C, 9, 10) + "." + Join(C, 6, 7) + "." + Join(C, 1, 4);
}

// "2024-03-05T14:30:00Z" becomes "05.03.2024, 14:30 Uhr": the time is shown as written, without
// conversion to another zone. Position 11, the separator, is skipped; with fewer than 16
// characters only the date is given.
std::string IsoDateTimeToGermanDateTime(const std::string& S) {
  const auto C = Characters(S);
  if (C.size() < 10) return S;
  const std::string DatePart = IsoDateToGermanDate(Join(C, 1, 10));
  if (C.size() < 16) return DatePart;
  return DatePart + ", " + Join(C, 12, 16) + " Uhr";
}

// Stricter than ParseGermanDate: no white space is trimmed and the length must match exactly. The
// year always has four characters, so no century is added.
std::optional<TDateTime> ParseIsoDate(std::string_view S) {
  constexpr std::size_t MonthAt = 5, DayAt = 8;
  if (S.size() != IsoDateLength || S[MonthAt - 1] != '-' || S[DayAt - 1] != '-') return std::nullopt;
  return DateOfParts(S.substr(DayAt, MaxDayOrMonthDigits), S.substr(MonthAt, MaxDayOrMonthDigits),
                     S.substr(0, LongYearDigits));
}

}  // namespace eeb

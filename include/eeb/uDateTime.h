#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace eeb {

// Days since 1899-12-30; the fraction is the local time of day.
using TDateTime = double;

struct TDateTimeParts {
  int Year = 1899, Month = 12, Day = 30;
  int Hour = 0, Minute = 0, Second = 0, Millisecond = 0;
};

// Exact for whole milliseconds; values are rounded to the nearest millisecond. Only dates from
// 0001-01-01 to 9999-12-31 exist here: EncodeDateTime refuses impossible dates and times (29 February
// of a common year, month 13, hour 24) instead of rolling them over, and everything that reads a
// value (DecodeDateTime, DateOf, LocalToUtc, the formats) refuses one outside that range or not
// finite. Both fail with an Exception whose German message names the value.
TDateTime EncodeDateTime(const TDateTimeParts& AParts);
TDateTimeParts DecodeDateTime(TDateTime AValue);
// Fails as DecodeDateTime would, without decoding.
void CheckDateTime(TDateTime AValue);

TDateTime NowLocal();                // the local date and time, to the millisecond
TDateTime TodayLocal();              // the local date, time 00:00
TDateTime DateOf(TDateTime AValue);  // cut to whole days

// The calendar day in Germany (Europe/Berlin: CET, CEST from the last Sunday of March to the last Sunday
// of October, switching at 01:00 UTC) at the moment AUtcValue, time 00:00. A court counts days there.
TDateTime GermanDateOf(TDateTime AUtcValue);
// Today in Germany, whatever the process's time zone: what "heute" and the proposed receipt date mean.
TDateTime TodayInGermany();

// Moves a local date-time to UTC by the offset the local time zone has at that moment.
TDateTime LocalToUtc(TDateTime AValue);

// "dd.mm.yyyy"
std::string FormatGermanDate(TDateTime AValue);
// A date as people type it: day, month and year with dots ("03.11.2026", "3.11.2026", a two-digit
// year meaning 20yy as in "3.11.26") or as eight or six digits ("03112026", "031126"); blanks around
// it do not count. Nothing when the text is not a whole date that exists.
std::optional<TDateTime> ParseGermanDate(std::string_view AText);
// "dd.mm.yyyy hh:mm" on the 24-hour clock.
std::string FormatGermanDateTimeToMinute(TDateTime AValue);
// "yyyy-mm-dd"
std::string FormatIsoDate(TDateTime AValue);
// "yyyy-mm-ddThh:mm:ss.zzzZ" of a value that is already UTC.
std::string FormatIsoDateTime(TDateTime AUtcValue);
// The same of a local value, moved to UTC first.
std::string FormatIsoDateTimeUTC(TDateTime AValue);
// "D:yyyymmddhhmmss+hh'mm'" as a PDF dates a file: the local time and its offset from AUtcValue, the same
// moment in UTC, to the minute. An offset of a day or more cannot be written and is left out.
std::string FormatPdfDate(TDateTime ALocalValue, TDateTime AUtcValue);

// An XJustiz date text "yyyy-mm-dd..." as "dd.mm.yyyy", counted in characters; a shorter or other
// text comes back as it is.
std::string IsoDateToGermanDate(const std::string& S);
// "yyyy-mm-ddThh:mm..." as "dd.mm.yyyy, hh:mm Uhr"; with only a date part as IsoDateToGermanDate.
std::string IsoDateTimeToGermanDateTime(const std::string& S);

// The length of "yyyy-mm-dd".
constexpr std::size_t IsoDateLength = std::string_view("yyyy-mm-dd").size();

// The day "yyyy-mm-dd" names, exactly that; nothing for any other text or a day that does not exist.
std::optional<TDateTime> ParseIsoDate(std::string_view S);

}  // namespace eeb

#include "eeb/uDateTime.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace eeb {

namespace {
using namespace std::chrono;

constexpr double MsPerDay = 86400000.0;
const sys_days Epoch = sys_days{year{1899} / December / 30};

long long ToMs(TDateTime AValue) { return std::llround(AValue * MsPerDay); }
TDateTime FromMs(long long AMs) { return static_cast<double>(AMs) / MsPerDay; }

long long FloorDiv(long long A, long long B) { return A / B - ((A % B != 0) && ((A < 0) != (B < 0))); }
}  // namespace

TDateTime EncodeDateTime(const TDateTimeParts& P) {
  const sys_days D{year{P.Year} / month{static_cast<unsigned>(P.Month)} / day{static_cast<unsigned>(P.Day)}};
  const long long Days = (D - Epoch).count();
  const long long Ms = ((static_cast<long long>(P.Hour) * 60 + P.Minute) * 60 + P.Second) * 1000 + P.Millisecond;
  return FromMs(Days * 86400000LL + Ms);
}

TDateTimeParts DecodeDateTime(TDateTime AValue) {
  const long long Ms = ToMs(AValue);
  const long long Days = FloorDiv(Ms, 86400000LL);
  long long Rest = Ms - Days * 86400000LL;
  const year_month_day Ymd{Epoch + days{Days}};
  TDateTimeParts P;
  P.Year = static_cast<int>(Ymd.year());
  P.Month = static_cast<int>(static_cast<unsigned>(Ymd.month()));
  P.Day = static_cast<int>(static_cast<unsigned>(Ymd.day()));
  P.Millisecond = static_cast<int>(Rest % 1000);
  Rest /= 1000;
  P.Second = static_cast<int>(Rest % 60);
  Rest /= 60;
  P.Minute = static_cast<int>(Rest % 60);
  P.Hour = static_cast<int>(Rest / 60);
  return P;
}

TDateTime NowLocal() {
  const auto Now = system_clock::now();
  const std::time_t T = system_clock::to_time_t(Now);
  std::tm Tm{};
  localtime_r(&T, &Tm);
  TDateTimeParts P;
  P.Year = Tm.tm_year + 1900;
  P.Month = Tm.tm_mon + 1;
  P.Day = Tm.tm_mday;
  P.Hour = Tm.tm_hour;
  P.Minute = Tm.tm_min;
  P.Second = Tm.tm_sec;
  P.Millisecond = static_cast<int>(duration_cast<milliseconds>(Now.time_since_epoch()).count() % 1000);
  if (P.Second > 59) P.Second = 59;  // a leap second would roll over into the next minute
  return EncodeDateTime(P);
}

TDateTime TodayLocal() { return DateOf(NowLocal()); }

TDateTime DateOf(TDateTime AValue) { return FromMs(FloorDiv(ToMs(AValue), 86400000LL) * 86400000LL); }

TDateTime LocalToUtc(TDateTime AValue) {
  const TDateTimeParts P = DecodeDateTime(AValue);
  std::tm Tm{};
  Tm.tm_year = P.Year - 1900;
  Tm.tm_mon = P.Month - 1;
  Tm.tm_mday = P.Day;
  Tm.tm_hour = P.Hour;
  Tm.tm_min = P.Minute;
  Tm.tm_sec = P.Second;
  Tm.tm_isdst = -1;
  const std::time_t T = std::mktime(&Tm);
  if (T == static_cast<std::time_t>(-1)) return AValue;
  // mktime normalised Tm to the local time it used; tm_gmtoff is that moment's offset east of UTC.
  return FromMs(ToMs(AValue) - static_cast<long long>(Tm.tm_gmtoff) * 1000);
}

std::string FormatGermanDate(TDateTime AValue) {
  const TDateTimeParts P = DecodeDateTime(AValue);
  char Buf[32];
  std::snprintf(Buf, sizeof Buf, "%02d.%02d.%04d", P.Day, P.Month, P.Year);
  return Buf;
}

}  // namespace eeb

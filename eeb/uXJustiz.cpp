/*
 * Matches a request's version text against a table of XJustiz versions, and from that match
 * chooses the version to answer in and the order of the header forms.
 */
#include "eeb/uXJustiz.h"

#include <algorithm>

#include "eeb/uEEBErrors.h"
#include "eeb/uText.h"

namespace eeb {

namespace {

// The match must end at a dot or at the end of the text: "3.6" names "3.6" and "3.6.2" but not
// "3.60". An empty number would be a prefix of everything, so it names nothing.
bool NamesVersion(std::string_view ANumber, std::string_view ARequestVersion) {
  if (ANumber.empty() || !ARequestVersion.starts_with(ANumber)) return false;
  return ARequestVersion.size() == ANumber.size() || ARequestVersion[ANumber.size()] == '.';
}

TDateTime FirstDayOf(const TXJustizVersion& AVersion) {
  return EncodeDateTime({AVersion.ValidFrom.Year, AVersion.ValidFrom.Month, AVersion.ValidFrom.Day});
}

}  // namespace

// The first match in table order wins; the result points into AVersions, whose array must outlive
// it.
const TXJustizVersion* FindXJustizVersion(std::string_view ARequestVersion,
                                          std::span<const TXJustizVersion> AVersions) {
  const std::string_view Version = TrimmedControl(ARequestVersion);
  for (const TXJustizVersion& V : AVersions)
    if (std::ranges::any_of(V.RequestVersions, [&](std::string_view N) { return NamesVersion(N, Version); })) return &V;
  return nullptr;
}

const TXJustizVersion& AnswerVersionFor(std::string_view ARequestVersion, TDateTime AToday,
                                        std::span<const TXJustizVersion> AVersions) {
  const TXJustizVersion* Own = FindXJustizVersion(ARequestVersion, AVersions);
  // A known version that isn't writable falls through to the choice by date.
  if (Own && Own->Writable()) return *Own;
  const TXJustizVersion* Newest = nullptr;
  const TXJustizVersion* Oldest = nullptr;
  const TDateTime Today = DateOf(AToday);
  for (const TXJustizVersion& V : AVersions) {
    if (!V.Writable()) continue;
    const TDateTime From = FirstDayOf(V);
    if (!Oldest || From < FirstDayOf(*Oldest)) Oldest = &V;
    // Newest stays null while every writable version starts after today; Oldest, the earliest to
    // start, then serves.
    if (From <= Today && (!Newest || From > FirstDayOf(*Newest))) Newest = &V;
  }
  if (Newest) return *Newest;
  if (Oldest) return *Oldest;
  throw Exception("Keine XJustiz-Version mit Schema bekannt.");
}

std::array<const THeaderForm*, std::size(HeaderForms)> HeaderFormsFor(std::string_view ARequestVersion) {
  std::array<const THeaderForm*, std::size(HeaderForms)> R;
  std::ranges::copy(HeaderForms, R.begin());
  const TXJustizVersion* Version = FindXJustizVersion(ARequestVersion);
  // The version's own form moves to the front, the rest keep their order.
  if (Version && Version->HeaderForm)
    std::stable_partition(R.begin(), R.end(), [&](const THeaderForm* F) { return F == Version->HeaderForm; });
  return R;
}

}  // namespace eeb

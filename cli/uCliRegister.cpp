/*
 * Runs the two commands that read the answer register: one lists its rows filtered by court, day
 * and search words, the other lists the court's requests still open in the given folders. Both
 * open the register, print their result and flush the output before choosing the exit status.
 * Wrong usage leaves as EUsage, while an ERegisterError is caught here and becomes a line on the
 * error output.
 */
#include "cli/uCliRegister.h"

#include "cli/uCliPrint.h"
#include "cli/uCliRun.h"
#include "eeb/uText.h"
#include "eeb/uAnswerRecord.h"

namespace eeb::cli {

namespace {

// The register of --register, else of TANDOR_EEB_REGISTER, else the machine's preset, else the usual one;
// a failure is the call's.
std::unique_ptr<TRegister> OpenRegisterOf(const TWords& AWords) {
  if (!RegisterBuiltIn) throw ERegisterError("Diese Ausgabe von Tandor eEB führt kein Antwortregister.");
  const std::string* Option = AWords.Value("--register");
  return OpenRegister(RegisterLocation(Option ? *Option : std::string()));
}

// Both date forms end as the same ISO text: 05.03.2024 and 2024-03-05 each give 2024-03-05.
// Without --since the result is empty; text that neither parser takes is a usage error.
std::string SinceDay(const TWords& AWords, TDateTime AToday) {
  const std::string* Since = AWords.Value("--since");
  if (!Since) return {};
  if (SameTextAscii(*Since, "heute")) return FormatIsoDate(AToday);
  if (const auto Day = ParseGermanDate(*Since)) return FormatIsoDate(*Day);
  if (const auto Day = ParseIsoDate(*Since)) return FormatIsoDate(*Day);
  throw EUsage("Ungültiges Datum " + Quoted(*Since) + " bei --since. Geben Sie es als TT.MM.JJJJ oder JJJJ-MM-TT an.");
}

int Failed(const Exception& AError, const TCliContext& AContext) {
  AContext.Err << ProgramName << ": " << AError.what() << "\n";
  return ExitSomeNotAnswered;
}

}  // namespace

int RunRegister(const TWords& AWords, const TCliContext& AContext) {
  if (AWords.Has("--json") && AWords.Has("--csv"))
    throw EUsage("Geben Sie entweder --json oder --csv an, nicht beide.");
  TRegisterFilter Filter;
  if (const std::string* Court = AWords.Value("--court")) Filter.CourtCode = *Court;
  Filter.Since = SinceDay(AWords, AContext.Today);
  // The plain words are search text here, not paths: two words "Amtsgericht" and "Köln" become
  // "Amtsgericht Köln", with no leading space.
  for (const std::string& Word : AWords.Files) Filter.SearchText += (Filter.SearchText.empty() ? "" : " ") + Word;
  try {
    const std::vector<TRegisterRow> Rows = OpenRegisterOf(AWords)->List(Filter);
    if (AWords.Has("--csv"))
      AContext.Out << RegisterCsv(Rows);
    else
      PrintRegisterRows(Rows, AWords.Has("--json"), AContext.Out);
  } catch (const ERegisterError& E) {
    return Failed(E, AContext);
  }
  // The stream tests false after any failed write, so output lost earlier is noticed here too.
  return AContext.Out.flush() ? ExitAllAnswered : ExitOutputLost;
}

int RunPending(const TWords& AWords, const TCliContext& AContext) {
  if (AWords.Files.empty()) throw EUsage("Es fehlt der Ordner mit den Nachrichten des Gerichts (ORDNER).");
  std::vector<TPendingRequest> Open;
  try {
    TPendingScan Scan = PendingRequests(AWords.Files, *OpenRegisterOf(AWords));
    for (const std::string& Why : Scan.Unreadable) AContext.Err << Why << "\n";
    Open = std::move(Scan.Open);
  } catch (const ERegisterError& E) {
    return Failed(E, AContext);
  }
  PrintPending(Open, AWords.Has("--json"), AContext.Today, AContext.Out);
  // Lost output outranks open requests: the caller must not take a cut list for a full one.
  if (!AContext.Out.flush()) return ExitOutputLost;
  return Open.empty() ? ExitAllAnswered : ExitSomeNotAnswered;
}

}  // namespace eeb::cli

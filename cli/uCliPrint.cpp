/*
 * Writes the results of a run either as lines for a reader or as one JSON array for scripts. The
 * text printers go through the results in order and send successes to one stream and failures to
 * the other; the JSON builders put both into the array and return it as a string for the caller to
 * write. PrintRequest and RequestJson describe the same request, the first with blank values left
 * out and dates in German form, the second with the values as they are. The results are only read.
 */
#include "cli/uCliPrint.h"

#include <nlohmann/json.hpp>

#include "eeb/uDateTime.h"
#include "eeb/uText.h"
#include "eeb/uXJustiz.h"
#include "pdf/uCodeList.h"
#include "service/uEEBAnswer.h"

namespace eeb::cli {

namespace {

using TJson = nlohmann::ordered_json;  // keys in the documented order
constexpr int JsonIndent = 2;

// One line: each run of line breaks becomes a space.
std::string OneLine(const std::string& AText) {
  std::string R;
  bool Break = false;
  for (const char C : AText) {
    if (C == '\r' || C == '\n') {
      Break = true;
      continue;
    }
    // The space is written only when another character follows, so breaks at either end vanish:
    // "\nA\r\n\r\nB\n" becomes "A B".
    if (Break && !R.empty()) R += ' ';
    Break = false;
    R += C;
  }
  return R;
}

// Scripts read these words, so changing one changes the output format. A kind without a case of
// its own also ends as "sonstige".
std::string_view PartnerKindId(TEEBPartnerKind AKind) {
  switch (AKind) {
    case TEEBPartnerKind::epGericht: return "gericht";
    case TEEBPartnerKind::epRvTraeger: return "rvTraeger";
    case TEEBPartnerKind::epFinanzbehoerde: return "finanzbehoerde";
    case TEEBPartnerKind::epSonstige: break;
  }
  return "sonstige";
}

// The library makes an object of a braced list when each element is a pair that starts with a
// string; otherwise it would become an array.
TJson PartnerJson(const TEEBPartner& APartner, const std::string& ACourtName) {
  return {{"art", PartnerKindId(APartner.Kind)},
          {"wert", APartner.Value},
          {"listVersion", APartner.ListVersionID},
          {"name", ACourtName},
          {"text", PartnerToText(APartner, ACourtName)}};
}

TJson RequestJson(const TEEBRequest& ARequest) {
  const TEEBRequestData& D = ARequest.Data;
  // Set up as an array, so a request without documents gives [] and not null.
  TJson Documents = TJson::array();
  for (const TEEBReportItem& Item : D.ReportItems)
    Documents.push_back(
        {{"nr", Item.Nr}, {"name", Item.Anzeigename}, {"typ", Item.Typ}, {"datum", Item.DatumDesSchreibens}});
  return {{"absender", PartnerJson(D.AbsenderHin, ARequest.AbsenderHinName)},
          {"empfaenger", PartnerJson(D.EmpfaengerHin, ARequest.EmpfaengerHinName)},
          {"aktenzeichenAbsender", D.AktenzeichenAbsenderHin},
          {"aktenzeichenEmpfaenger", D.AktenzeichenEmpfaengerHin},
          {"erstellt", D.ErstellungszeitpunktHin},
          {"nachrichtenId", D.OriginalOwnMessageID},
          {"kurzrubrum", D.Kurzrubrum},
          {"dokumente", std::move(Documents)}};
}

// A success gives JSON null, so the key "fehler" is there in every entry.
TJson ErrorJson(const TCliResult& AResult) {
  if (AResult.Ok()) return nullptr;
  return {{"art", AResult.ErrorId}, {"text", AResult.ErrorText}};
}

// Texts that are not UTF-8 (a path of the system's) come out with U+FFFD instead of failing.
std::string Dumped(const TJson& AJson) {
  return AJson.dump(JsonIndent, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

std::string JoinedPaths(const std::vector<std::string>& APaths) {
  std::string R;
  for (const std::string& P : APaths) R += (R.empty() ? "" : ", ") + P;
  return R;
}

std::string DecisionText(const TEEBCreateOptions& ADecision) {
  if (ADecision.Accepted) return "Empfang zum " + FormatGermanDate(ADecision.ReceiptDate) + " bestätigt";
  // The lookup may find nothing; the label is then left empty and the code still shows.
  const TRefusalReason* Reason = FindRefusalReason(ADecision.RejectionCode);
  return "abgelehnt (Grund " + ADecision.RejectionCode + ": " + std::string(Reason ? Reason->Label : "") + ")";
}

void PrintRequest(const TEEBRequest& ARequest, std::ostream& AOut) {
  const TEEBRequestData& D = ARequest.Data;
  const auto Line = [&AOut](const char* ALabel, const std::string& AValue) {
    // A blank value drops its whole line, label included.
    if (!IsBlank(AValue)) AOut << ALabel << ": " << OneLine(AValue) << "\n";
  };
  Line("Absender", PartnerToText(D.AbsenderHin, ARequest.AbsenderHinName));
  Line("Aktenzeichen des Gerichts", D.AktenzeichenAbsenderHin);
  Line("Empfänger", PartnerToText(D.EmpfaengerHin, ARequest.EmpfaengerHinName));
  Line("Unser Aktenzeichen", D.AktenzeichenEmpfaengerHin);
  Line("Erstellt am", IsoDateTimeToGermanDateTime(D.ErstellungszeitpunktHin));
  Line("Nachrichten-ID des Gerichts", D.OriginalOwnMessageID);
  Line("Kurzrubrum", D.Kurzrubrum);
  // Printed even for no documents, since "0" is not blank.
  Line("Dokumente mit eEB-Anforderung", std::to_string(D.ReportItems.size()));
  int Nr = 0;  // counted as in the report
  for (const TEEBReportItem& Item : D.ReportItems) {
    AOut << "  " << ++Nr << ". " << OneLine(Item.Anzeigename);
    if (!IsBlank(Item.Typ)) AOut << " | Typ: " << OneLine(Item.Typ);
    if (!IsBlank(Item.DatumDesSchreibens)) AOut << " | Datum: " << IsoDateToGermanDate(Item.DatumDesSchreibens);
    AOut << "\n";
  }
}

}  // namespace

void PrintShowText(const std::vector<TCliResult>& AResults, std::ostream& AOut, std::ostream& AErr) {
  bool First = true;
  for (const TCliResult& R : AResults) {
    if (!R.Ok()) {
      // A failed file leaves First alone, so blank lines stand only between printed requests, with
      // none before the first.
      AErr << R.File << ": " << OneLine(R.ErrorText) << "\n";
      continue;
    }
    if (!First) AOut << "\n";
    First = false;
    AOut << "Datei: " << R.File << "\n";
    // Relies on each successful result holding its request; Ok() is the only test before this
    // access.
    PrintRequest(*R.Request, AOut);
  }
}

void PrintAnswersText(const std::vector<TCliResult>& AResults, const TCliArgs& AArgs, std::ostream& AOut,
                      std::ostream& AErr) {
  for (const TCliResult& R : AResults) {
    if (R.Ok()) {
      // One decision applies to the whole call, so each success repeats the same decision text;
      // only the paths differ.
      AOut << R.File << ": " << DecisionText(AArgs.Decision) << ": " << JoinedPaths(R.Created.Written);
      if (!R.Created.Removed.empty()) AOut << "; gelöscht: " << JoinedPaths(R.Created.Removed);
      if (IsOtherReason(AArgs.Decision))
        AOut << "; Hinweis: Code " << AArgs.Decision.RejectionCode
             << " steht nicht in der XJustiz-Codeliste, ein Gericht, das gegen das Schema prüft, kann die Antwort "
                "zurückweisen";
      AOut << "\n";
    } else {
      AErr << R.File << ": nicht beantwortet: " << OneLine(R.ErrorText) << "\n";
    }
  }
}

std::string ShowJson(const std::vector<TCliResult>& AResults) {
  TJson All = TJson::array();
  for (const TCliResult& R : AResults) {
    TJson One = {{"datei", R.File}, {"ok", R.Ok()}, {"fehler", ErrorJson(R)}};
    // Asks for the request itself and not for Ok(), so a failed entry still shows its request if
    // it has one. The keys are added beside "datei", not nested.
    if (R.Request) One.update(RequestJson(*R.Request));
    All.push_back(std::move(One));
  }
  return Dumped(All);
}

std::string AnswersJson(const std::vector<TCliResult>& AResults, const TCliArgs& AArgs) {
  const TEEBCreateOptions& D = AArgs.Decision;
  TJson All = TJson::array();
  for (const TCliResult& R : AResults) {
    TJson One = {{"datei", R.File}, {"ok", R.Ok()}, {"fehler", ErrorJson(R)}};
    // The decision stands in failed entries too; "ok" tells whether it was carried out.
    One["entscheidung"] = D.Accepted ? "bestaetigt" : "abgelehnt";
    // An entry has either "empfangsdatum" or "ablehnungsgrund", never both, so scripts should look
    // at "entscheidung" first.
    if (D.Accepted)
      One["empfangsdatum"] = FormatIsoDate(D.ReceiptDate);
    else
      One["ablehnungsgrund"] = D.RejectionCode;
    // A missing path is null and not an empty string; the lists below are [] when nothing was
    // written or deleted.
    One["ausgabe"] = R.XmlFile.empty() ? TJson(nullptr) : TJson(R.XmlFile);
    One["geschrieben"] = R.Created.Written;
    One["geloescht"] = R.Created.Removed;
    TJson Questions = TJson::array();
    for (const TEEBQuestion& Q : R.Questions) Questions.push_back({{"art", QuestionKindId(Q.Kind)}, {"text", Q.Text}});
    One["fragen"] = std::move(Questions);
    // Derived from the decision alone, so it has the same value in every entry of a call.
    One["schemakonform"] = !IsOtherReason(D);
    One["gleicheNachrichtWie"] = R.SameMessageAs.empty() ? TJson(nullptr) : TJson(R.SameMessageAs);
    All.push_back(std::move(One));
  }
  return Dumped(All);
}

}  // namespace eeb::cli

/*
 * Writes results for people or for scripts: answers and requests as text, as one JSON array or as
 * a JSON object per line, and register rows and open requests as text or an array. TResultPrinter
 * picks the form from the format and from whether it was given answer arguments, and keeps the
 * counts that place separators and brackets. Print is called per result and Finish once at the
 * end, since only Finish closes the array. Text values from files go through Printable, while JSON
 * leaves escaping to the library in Dumped.
 */
#include "cli/uCliPrint.h"

#include <cmath>
#include <optional>

#include <nlohmann/json.hpp>

#include "eeb/uDateTime.h"
#include "eeb/uEEBErrors.h"
#include "eeb/uPath.h"
#include "eeb/uText.h"
#include "eeb/uXJustiz.h"
#include "eeb/uCodeList.h"
#include "eeb/uAnswerRecord.h"
#include "eeb/uEEBAnswer.h"

namespace eeb::cli {

namespace {

using TJson = nlohmann::ordered_json;  // keys in the documented order
// Used for the library's own indentation and by Indented for the step into the array, so both stay
// in line.
constexpr int JsonIndent = 2;
// The version of the objects' keys; a change that would break a reader gets a new one.
constexpr int JsonFormat = 1;

// The court's text made safe for a terminal, on one line: each run of line breaks becomes a space, and
// every other control character is written as an escape (\x1b, \x07; \u0085 for those of 0x80 to 0x9f),
// so a value can neither move the cursor, set the title nor clear the screen.
std::string Printable(const std::string& AText) {
  // In UTF-8 the characters U+0080 to U+009F are two bytes, c2 followed by 80 to 9f. The second
  // byte alone also occurs inside ordinary letters, so only the pair is treated as a control
  // character.
  constexpr unsigned char Space = 0x20, Delete = 0x7f, Utf8C1Lead = 0xc2, C1First = 0x80, C1Last = 0x9f;
  constexpr const char* Hex = "0123456789abcdef";
  std::string R;
  // A line break is only remembered here and becomes a blank when more text follows. Breaks at the
  // start or end therefore vanish: "\r\nAB\n\nC\n" gives "AB C".
  bool Break = false;
  for (std::size_t I = 0; I < AText.size(); ++I) {
    // Unsigned, because a plain char may be negative for bytes from 0x80 on; those would pass as
    // smaller than a blank and break up umlauts.
    const auto C = static_cast<unsigned char>(AText[I]);
    if (C == '\r' || C == '\n') {
      Break = true;
      continue;
    }
    if (Break && !R.empty()) R += ' ';
    Break = false;
    // Also covers the tab. Each byte becomes two hex digits: for 0x1b the upper half gives 1 and
    // the lower b, written as \x1b.
    if (C < Space || C == Delete) {
      R += "\\x";
      R += Hex[C >> 4];
      R += Hex[C & 0xf];
    } else if (C == Utf8C1Lead && I + 1 < AText.size() && static_cast<unsigned char>(AText[I + 1]) >= C1First &&
               static_cast<unsigned char>(AText[I + 1]) <= C1Last) {
      const auto Code = static_cast<unsigned char>(AText[++I]);
      R += "\\u00";
      R += Hex[Code >> 4];
      R += Hex[Code & 0xf];
    } else {
      R += AText[I];
    }
  }
  return R;
}

// A row of the register as scripts read it.
TJson RowJson(const TRegisterRow& ARow) {
  // The library turns a list of pairs that each start with a string into an object, which is how
  // the nested braces for the court and the files come out as objects.
  TJson R = {{"zeile", ARow.Id},
             {"zustand", RegisterStateId(ARow.State)},
             {"ersetztDurch", ARow.ReplacedBy == 0 ? TJson(nullptr) : TJson(ARow.ReplacedBy)},
             {"nachrichtDesGerichts", ARow.CourtMessageId},
             {"gericht", {{"code", ARow.CourtCode}, {"name", ARow.CourtName}}},
             {"aktenzeichenGericht", ARow.CourtFileNumber},
             {"aktenzeichenEigen", ARow.OwnFileNumber},
             {"kurzrubrum", ARow.Kurzrubrum},
             {"entscheidung", ARow.Accepted ? "bestaetigt" : "abgelehnt"}};
  // Unlike AnswerObject, a row has only the keys that fit its decision: a reader finds either the
  // receipt date or the reason with its text, never both.
  if (ARow.Accepted) {
    R["empfangsdatum"] = ARow.ReceiptDate;
  } else {
    R["ablehnungsgrund"] = ARow.RejectionCode;
    R["begruendung"] = ARow.RejectionText;
  }
  R["abweichenderEmpfaenger"] = ARow.DeviatingRecipient;
  R["beantwortetAm"] = ARow.CreatedAtLocal;
  R["beantwortetAmUtc"] = ARow.CreatedAtUtc;
  R["eigeneNachrichtenID"] = ARow.OwnMessageId;
  R["dateiDesGerichts"] = {{"pfad", ARow.RequestFile}, {"sha256", ARow.RequestSha256}};
  R["antwort"] = {{"pfad", ARow.XmlFile}, {"sha256", ARow.XmlSha256}};
  // A row without a report gets null for the whole object, not an object with empty path and hash.
  // Both branches are spelled as TJson because the conditional needs one common type.
  R["bericht"] = ARow.PdfFile.empty() ? TJson(nullptr) : TJson({{"pfad", ARow.PdfFile}, {"sha256", ARow.PdfSha256}});
  R["xjustizVersion"] = ARow.XJustizVersion;
  R["programmVersion"] = ARow.ProgramVersion;
  R["oberflaeche"] = ARow.FrontEnd;
  return R;
}

// These names are part of the output that scripts read, so they are independent of the
// enumerators. A kind without a case of its own comes out as "sonstige".
std::string_view PartnerKindId(TEEBPartnerKind AKind) {
  switch (AKind) {
    case TEEBPartnerKind::epGericht: return "gericht";
    case TEEBPartnerKind::epRvTraeger: return "rvTraeger";
    case TEEBPartnerKind::epFinanzbehoerde: return "finanzbehoerde";
    case TEEBPartnerKind::epSonstige: break;
  }
  return "sonstige";
}

// The name comes from the caller and is not part of the partner itself. "text" is built by the
// same function as the line in the text output, so the two agree.
TJson PartnerJson(const TEEBPartner& APartner, const std::string& ACourtName) {
  return {{"art", PartnerKindId(APartner.Kind)},
          {"wert", APartner.Value},
          {"listVersion", APartner.ListVersionID},
          {"name", ACourtName},
          {"text", PartnerToText(APartner, ACourtName)}};
}

// The version an answer written today would be in.
std::string AnswerVersionNow(const TEEBRequestData& AData) {
  // Depends on the day as well as on the request, so the same file may show another version at a
  // later date.
  return std::string(AnswerVersionFor(AData.XJustizVersionHin, TodayInGermany()).Name);
}

// The name of a document's type in the XJustiz list of document types beside the court list; null where
// the list is missing or lacks the code.
TJson DocumentTypeName(const std::string& ACode) {
  // A name is only an addition to the code, so a list that can't be read must not stop the output:
  // any Exception becomes null, just like a code that is not found.
  try {
    const std::string Name = FindCodeListValue(JoinPath(FolderPart(CourtCodeListPath()), "GDS.Dokumenttyp.xml"), ACode);
    return Name.empty() ? TJson(nullptr) : TJson(Name);
  } catch (const Exception&) {
    return nullptr;
  }
}

// Gives the keys as one flat object that ShowObject merges into its own, so a key added here must
// not clash with those already there; the merge would overwrite them.
TJson RequestJson(const TEEBRequest& ARequest) {
  const TEEBRequestData& D = ARequest.Data;
  TJson Documents = TJson::array();
  for (const TEEBReportItem& Item : D.ReportItems)
    Documents.push_back({{"nr", Item.Nr},
                         {"name", Item.Anzeigename},
                         {"dateiname", Item.Dateiname.empty() ? TJson(nullptr) : TJson(Item.Dateiname)},
                         {"typ", Item.Typ},
                         {"typName", DocumentTypeName(Item.Typ)},
                         {"datum", Item.DatumDesSchreibens}});
  return {{"eebAngefordert", D.EEBRequested},
          {"absender", PartnerJson(D.AbsenderHin, ARequest.AbsenderHinName)},
          {"empfaenger", PartnerJson(D.EmpfaengerHin, ARequest.EmpfaengerHinName)},
          {"aktenzeichenAbsender", D.AktenzeichenAbsenderHin},
          {"aktenzeichenEmpfaenger", D.AktenzeichenEmpfaengerHin},
          {"erstellt", D.ErstellungszeitpunktHin},
          {"nachrichtenId", D.OriginalOwnMessageID},
          {"kurzrubrum", D.Kurzrubrum},
          {"xjustizVersion", D.XJustizVersionHin},
          {"antwortVersion", AnswerVersionNow(D)},
          {"dokumente", std::move(Documents)}};
}

// Line breaks as JSON readers on every system expect them.
std::string PlainLineBreaks(const std::string& AText) {
  std::string R;
  // Drops a carriage return only where a line feed follows directly: "a\r\nb" becomes "a\nb",
  // while a lone one as in "a\rb" stays.
  for (std::size_t I = 0; I < AText.size(); ++I)
    if (!(AText[I] == '\r' && I + 1 < AText.size() && AText[I + 1] == '\n')) R += AText[I];
  return R;
}

TJson ErrorJson(const TCliResult& AResult) {
  // Null exactly when "ok" is true, so either key is enough to recognise a failure.
  if (AResult.Ok()) return nullptr;
  return {{"art", AResult.ErrorId}, {"text", PlainLineBreaks(AResult.ErrorText)}};
}

// Texts that are not UTF-8 (a path of the system's) come out with U+FFFD instead of failing. AIndent -1:
// on one line.
std::string Dumped(const TJson& AJson, int AIndent) {
  return AJson.dump(AIndent, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Meant for reading only: a path that itself contains a comma and a blank can't be told from two
// paths. The JSON forms pass the list as an array.
std::string JoinedPaths(const std::vector<std::string>& APaths) {
  std::string R;
  for (const std::string& P : APaths) R += (R.empty() ? "" : ", ") + P;
  return R;
}

std::string DecisionText(const TEEBCreateOptions& ADecision) {
  if (ADecision.Accepted) return "Empfang zum " + FormatGermanDate(ADecision.ReceiptDate) + " bestätigt";
  // A code missing from the table is still printed, with an empty label, so the lookup may return
  // null.
  const TRefusalReason* Reason = FindRefusalReason(ADecision.RejectionCode);
  return "abgelehnt (Grund " + ADecision.RejectionCode + ": " + std::string(Reason ? Reason->Label : "") + ")";
}

void PrintRequest(const TEEBRequest& ARequest, std::ostream& AOut) {
  const TEEBRequestData& D = ARequest.Data;
  // A blank value drops its whole line, label included, so a missing file number leaves no empty
  // entry behind. Escaping is done here once for the values of these lines.
  const auto Line = [&AOut](const char* ALabel, const std::string& AValue) {
    if (!IsBlank(AValue)) AOut << ALabel << ": " << Printable(AValue) << "\n";
  };
  Line("Absender", PartnerToText(D.AbsenderHin, ARequest.AbsenderHinName));
  Line("Aktenzeichen des Gerichts", D.AktenzeichenAbsenderHin);
  Line("Empfänger", PartnerToText(D.EmpfaengerHin, ARequest.EmpfaengerHinName));
  Line("Unser Aktenzeichen", D.AktenzeichenEmpfaengerHin);
  Line("Erstellt am", IsoDateTimeToGermanDateTime(D.ErstellungszeitpunktHin));
  Line("Nachrichten-ID des Gerichts", D.OriginalOwnMessageID);
  Line("Kurzrubrum", D.Kurzrubrum);
  Line("XJustiz-Version", D.XJustizVersionHin);
  Line("Antwort in XJustiz-Version", AnswerVersionNow(D));
  if (!D.EEBRequested) Line("Empfangsbekenntnis", "nicht angefordert");
  // Printed even for zero, because "0" is not blank; a request without documents is thereby
  // visible.
  Line("Dokumente mit eEB-Anforderung", std::to_string(D.ReportItems.size()));
  int Nr = 0;  // counted as in the report
  for (const TEEBReportItem& Item : D.ReportItems) {
    AOut << "  " << ++Nr << ". " << Printable(Item.Anzeigename);
    // Where the file name stands in for the display name it is shown once.
    if (!IsBlank(Item.Dateiname) && Item.Dateiname != Item.Anzeigename)
      AOut << " | Datei: " << Printable(Item.Dateiname);
    if (!IsBlank(Item.Typ)) AOut << " | Typ: " << Printable(Item.Typ);
    if (!IsBlank(Item.DatumDesSchreibens))
      AOut << " | Datum: " << Printable(IsoDateToGermanDate(Item.DatumDesSchreibens));
    AOut << "\n";
  }
}

// ARegisterFile: the register the answers were looked up in, "" for none.
void PrintShowText(const TCliResult& R, bool AFirst, const std::string& ARegisterFile, std::ostream& AOut,
                   std::ostream& AErr) {
  // A file that can't be read produces no block on the standard output, only a line on the error
  // output, and PrintShowText's caller doesn't count it as a shown block.
  if (!R.Ok()) {
    AErr << Printable(R.File) << ": " << Printable(R.ErrorText) << "\n";
    return;
  }
  // The empty line goes before a block and not after it, so the output neither starts nor ends
  // with one.
  if (!AFirst) AOut << "\n";
  AOut << "Datei: " << Printable(R.File) << "\n";
  // Relies on a result that is Ok carrying its request.
  PrintRequest(*R.Request, AOut);
  // Without a register nothing was looked up, so neither of the two statements below could be
  // made.
  if (ARegisterFile.empty()) return;
  if (R.Answered)
    AOut << "Antwortregister: " << Printable(AlreadyAnsweredSummary(*R.Answered)) << " ("
         << Printable(R.Answered->XmlFile) << ")\n";
  else
    AOut << "Antwortregister: noch nicht beantwortet\n";
}

void PrintAnswerText(const TCliResult& R, const TAnswerArgs& AArgs, const std::string& ARegisterFile,
                     std::ostream& AOut, std::ostream& AErr) {
  // Asked before Ok, so a request passed over gets its own wording whatever its status. The
  // earlier answer has to be present in such a result.
  if (R.Skipped) {
    AOut << Printable(R.File) << ": " << Printable(AlreadyAnsweredSummary(*R.Answered)) << "; nichts geschrieben ("
         << Printable(R.Answered->XmlFile) << ")\n";
    return;
  }
  if (!R.Ok()) {
    AErr << Printable(R.File) << ": nicht beantwortet: " << Printable(R.ErrorText) << "\n";
    return;
  }
  // From here on the pieces form a single line that is ended at the bottom, so further notes are
  // appended with "; " and must not contain a line break.
  AOut << Printable(R.File) << ": " << DecisionText(AArgs.Decision) << ": "
       << Printable(JoinedPaths(R.Created.Written));
  if (!R.Created.Removed.empty()) AOut << "; gelöscht: " << Printable(JoinedPaths(R.Created.Removed));
  if (IsOtherReason(AArgs.Decision))
    AOut << "; Hinweis: Code " << AArgs.Decision.RejectionCode
         << " steht nicht in der XJustiz-Codeliste, ein Gericht, das gegen das Schema prüft, kann die Antwort "
            "zurückweisen";
  // The missing entry is said aloud because nothing else in this line would show that the answer
  // was not recorded.
  if (ARegisterFile.empty()) AOut << "; nicht im Antwortregister festgehalten";
  AOut << "\n";
}

TJson ShowObject(const TCliResult& R) {
  TJson One = {{"format", JsonFormat}, {"datei", R.File}, {"ok", R.Ok()}, {"fehler", ErrorJson(R)}};
  // Without a request its keys are left out altogether, so a reader should check "ok" before using
  // them. AnswerObject does the opposite and writes null for them.
  if (R.Request) One.update(RequestJson(*R.Request));
  One["bereitsBeantwortet"] = R.Answered ? RowJson(*R.Answered) : TJson(nullptr);
  return One;
}

TJson Nullable(const std::string& AText) { return AText.empty() ? TJson(nullptr) : TJson(AText); }

// The object of one answer: what the case system files, as it is on disk.
TJson AnswerObject(const TCliResult& R, const TAnswerArgs& AArgs, const std::string& ARegisterFile) {
  const TEEBCreateOptions& D = AArgs.Decision;
  // The decision in AArgs holds for the whole batch, so it says nothing about a single file. This
  // flag keeps it out of the objects of files that were not answered.
  const bool Written = R.Written();
  TJson One = {{"format", JsonFormat}, {"datei", R.File}, {"ok", R.Ok()}, {"fehler", ErrorJson(R)}};
  // A request may have been read although it was not answered; its details are then given beside
  // the error. Null here means that it was not read at all.
  const TEEBRequestData* Data = R.Request ? &R.Request->Data : nullptr;
  One["gericht"] =
      Data ? TJson{{"code", Data->AbsenderHin.Value}, {"name", Nullable(R.Request->AbsenderHinName)}} : TJson(nullptr);
  One["aktenzeichenAbsender"] = Data ? TJson(Data->AktenzeichenAbsenderHin) : TJson(nullptr);
  One["aktenzeichenEmpfaenger"] = Data ? TJson(Data->AktenzeichenEmpfaengerHin) : TJson(nullptr);
  One["nachrichtenId"] = Data ? TJson(Data->OriginalOwnMessageID) : TJson(nullptr);
  One["xjustizVersion"] = Data ? TJson(Data->XJustizVersionHin) : TJson(nullptr);
  One["antwortVersion"] = Written && R.Created.Version ? TJson(R.Created.Version->Name) : TJson(nullptr);
  // What was written, or null: a request not answered carries no decision.
  One["entscheidung"] = !Written ? TJson(nullptr) : TJson(D.Accepted ? "bestaetigt" : "abgelehnt");
  One["empfangsdatum"] = Written && D.Accepted ? TJson(FormatIsoDate(D.ReceiptDate)) : TJson(nullptr);
  // Null for a confirmation, an unwritten answer or an unknown code, and the three keys below then
  // become null together.
  const TRefusalReason* Reason = Written && !D.Accepted ? FindRefusalReason(D.RejectionCode) : nullptr;
  One["ablehnungsgrund"] = Reason ? TJson(D.RejectionCode) : TJson(nullptr);
  One["ablehnungsgrundText"] = Reason ? TJson(Reason->Label) : TJson(nullptr);
  One["begruendung"] = Reason ? Nullable(D.RejectionText) : TJson(nullptr);
  One["abweichenderEmpfaenger"] = Written ? TJson(D.DeviatingRecipient) : TJson(nullptr);
  One["antwort"] =
      Written ? TJson{{"nachrichtenId", R.Run->MessageID}, {"erstellt", FormatIsoDateTime(R.Run->CreatedAtUtc)}}
              : TJson(nullptr);
  One["ausgabe"] = Nullable(R.XmlFile);
  // Both lists are arrays even when empty, so a reader can loop over them without a test for null.
  One["geschrieben"] = R.Created.Written;
  One["geloescht"] = R.Created.Removed;
  TJson Questions = TJson::array();
  // "zugestimmt" tells whether the caller had agreed to this kind of question beforehand, which
  // shows a script what it would have to allow for another attempt.
  for (const TEEBQuestion& Q : R.Questions)
    Questions.push_back({{"art", QuestionKindId(Q.Kind)},
                         {"text", PlainLineBreaks(Q.Text)},
                         {"zugestimmt", AArgs.Allowed.contains(Q.Kind)}});
  One["fragen"] = std::move(Questions);
  // False only for a written refusal whose reason is one of those handled as other reasons; null
  // where there is no answer to judge.
  One["schemakonform"] = Written ? TJson(!IsOtherReason(D)) : TJson(nullptr);
  One["gleicheNachrichtWie"] = Nullable(R.SameMessageAs);
  One["register"] = Nullable(ARegisterFile);
  // Row number 0 stands for no entry and is given as null, so that it isn't taken for a real row.
  One["registerZeile"] = R.Created.RegisterRow == 0 ? TJson(nullptr) : TJson(R.Created.RegisterRow);
  One["bereitsBeantwortet"] = R.Answered ? RowJson(*R.Answered) : TJson(nullptr);
  One["uebersprungen"] = R.Skipped;
  return One;
}

// Each line of a JSON text indented once more, for an element of an array.
std::string Indented(const std::string& AText) {
  // "{\n  1\n}" becomes "  {\n    1\n  }". The text must not end with a line break, or blanks
  // would trail behind it. Breaks inside JSON strings are escaped by then, so only those of the
  // layout are met.
  std::string R(JsonIndent, ' ');
  for (const char C : AText) {
    R += C;
    if (C == '\n') R.append(JsonIndent, ' ');
  }
  return R;
}

}  // namespace

// Keeps the pointer and the two streams without copying what they refer to; the arguments and the
// streams must live as long as the printer. A null AAnswer selects the form for show.
TResultPrinter::TResultPrinter(TOutputFormat AFormat, const TAnswerArgs* AAnswer, std::string ARegisterFile,
                               std::ostream& AOut, std::ostream& AErr)
    : FFormat(AFormat), FAnswer(AAnswer), FRegisterFile(std::move(ARegisterFile)), FOut(AOut), FErr(AErr) {}

void TResultPrinter::Print(const TCliResult& AResult) {
  switch (FFormat) {
    case TOutputFormat::ofText:
      if (FAnswer)
        PrintAnswerText(AResult, *FAnswer, FRegisterFile, FOut, FErr);
      else
        PrintShowText(AResult, FShownBlocks == 0, FRegisterFile, FOut, FErr);
      // Counted apart from FPrinted, because a failed file writes no block: if the first file
      // fails, the second still starts without an empty line.
      if (!FAnswer && AResult.Ok()) ++FShownBlocks;
      break;
    case TOutputFormat::ofJson:
      // The separator goes before each element, since nobody knows yet whether another will
      // follow. Two results give "[", the first, a comma, the second, and Finish adds the closing
      // bracket.
      FOut << (FPrinted == 0 ? "[\n" : ",\n")
           << Indented(
                  Dumped(FAnswer ? AnswerObject(AResult, *FAnswer, FRegisterFile) : ShowObject(AResult), JsonIndent));
      break;
    case TOutputFormat::ofJsonl:
      // An indent of -1 keeps the object on one line, so each line can be parsed by itself and
      // there is nothing for Finish to close.
      FOut << Dumped(FAnswer ? AnswerObject(AResult, *FAnswer, FRegisterFile) : ShowObject(AResult), -1) << "\n";
      break;
  }
  ++FPrinted;
  FErr.flush();
  // Flushed per result, so a reader on a pipe sees it at once and a failed write shows in the
  // stream before the next request is begun.
  FOut.flush();
}

void TResultPrinter::Finish() {
  // Must follow the last Print and run once. If nothing was printed the opening bracket is missing
  // too, so the whole empty array is written here.
  if (FFormat == TOutputFormat::ofJson) FOut << (FPrinted == 0 ? "[]\n" : "\n]\n");
  FOut.flush();
}

void PrintRegisterRows(const std::vector<TRegisterRow>& ARows, bool AJson, std::ostream& AOut) {
  if (AJson) {
    // The rows are all at hand, so the array is built and written in one go, and no rows give
    // "[]". In the text form no rows give no output.
    TJson All = TJson::array();
    for (const TRegisterRow& Row : ARows) All.push_back(RowJson(Row));
    AOut << Dumped(All, JsonIndent) << "\n";
    return;
  }
  for (const TRegisterRow& Row : ARows) {
    AOut << Printable(IsoDateTimeToGermanDateTime(Row.CreatedAtLocal)) << " | " << Printable(Row.CourtName) << " ("
         << Printable(Row.CourtCode) << ") | " << Printable(Row.CourtFileNumber) << " | "
         << Printable(Row.OwnFileNumber) << " | " << Printable(DecisionText(Row)) << " | " << Printable(Row.XmlFile);
    // The number refers to the row that took this one's place; it is added only in that state, as
    // other rows have none to name.
    if (Row.State == TRegisterState::rsReplaced) AOut << " | ersetzt durch Zeile " << Row.ReplacedBy;
    AOut << "\n";
  }
}

void PrintPending(const std::vector<TPendingRequest>& AOpen, bool AJson, TDateTime AToday, std::ostream& AOut) {
  TJson All = TJson::array();
  for (const TPendingRequest& P : AOpen) {
    const TEEBRequestData& D = P.Request.Data;
    // A negative number means there is no usable count: JSON then gets null, and the text leaves
    // that part out. Zero is a real value and is printed.
    const long long Days = DaysOpen(P.Request, AToday);
    if (AJson) {
      All.push_back({{"datei", P.File},
                     {"nachrichtDesGerichts", D.OriginalOwnMessageID},
                     {"gericht", {{"code", D.AbsenderHin.Value}, {"name", P.Request.AbsenderHinName}}},
                     {"aktenzeichenGericht", D.AktenzeichenAbsenderHin},
                     {"aktenzeichenEigen", D.AktenzeichenEmpfaengerHin},
                     {"erstelltAm", D.ErstellungszeitpunktHin},
                     {"tageOffen", Days >= 0 ? TJson(Days) : TJson(nullptr)}});
      continue;
    }
    AOut << Printable(P.File) << ": " << Printable(PartnerToText(D.AbsenderHin, P.Request.AbsenderHinName)) << " | "
         << Printable(D.AktenzeichenAbsenderHin) << " | " << Printable(D.AktenzeichenEmpfaengerHin) << " | erstellt am "
         << Printable(IsoDateToGermanDate(D.ErstellungszeitpunktHin));
    // German needs the singular for exactly one day: 1 gives "seit 1 Tag offen", 0 and 2 give
    // "Tagen".
    if (Days >= 0) AOut << " | seit " << Days << (Days == 1 ? " Tag" : " Tagen") << " offen";
    AOut << "\n";
  }
  // Written after the loop even if nothing is open, so a script receives "[]" and not empty
  // output. The text lines were already written one by one above.
  if (AJson) AOut << Dumped(All, JsonIndent) << "\n";
}

}  // namespace eeb::cli

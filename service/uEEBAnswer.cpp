#include "eeb/uEEBAnswer.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

#include "eeb/uAnswerOnDisk.h"
#include "eeb/uEEBRequestReader.h"
#include "eeb/uEEBResponseWriter.h"
#include "eeb/uFileInput.h"
#include "eeb/uFileOutput.h"
#include "eeb/uPath.h"
#include "eeb/uSystem.h"
#include "eeb/uText.h"
#include "eeb/uUtf8.h"
#include "eeb/uXJustiz.h"
#include "eeb/uXJustizSchema.h"
#include "eeb/uXJustizText.h"
#include "eeb/uCodeList.h"
#include "eeb/uEEBReport.h"
#include "eeb/uAnswerRecord.h"
#include "eeb/uMailboxZip.h"
#include "eeb/uSha256.h"

namespace eeb {

namespace {

// The decision's errors in the words the window has always used; the command line says the same.
constexpr std::string_view NoRequestChosenMessage = "Bitte zuerst die eingehende XJustiz-Datei auswählen.";
constexpr std::string_view NoReasonChosenMessage = "Bitte wählen Sie einen Ablehnungsgrund aus.";

std::string RefusalTextMissingMessage(std::string_view AReasonLabel) {
  return "Bitte geben Sie beim Ablehnungsgrund „" + std::string(AReasonLabel) + "“ eine Begründung ein.";
}

// Asked before a refusal with a reason the XJustiz list lacks: the user decides knowingly.
constexpr std::string_view OtherReasonQuestion =
    "Der Ablehnungsgrund „Sonstige“ ist in der XJustiz-Codeliste nicht vorgesehen (Code 4). Das Gericht kann eine "
    "solche Ablehnung möglicherweise nicht automatisch verarbeiten. Wählen Sie nach Möglichkeit einen der drei anderen "
    "Gründe und erläutern Sie ihn im Textfeld.\r\n\r\nTrotzdem mit „Sonstige“ erstellen?";

// A court named without the list's version gets the version of the court list the program ships.
std::string CourtListVersionFor(const TEEBRequestData& AData) {
  const auto Unversioned = [](const TEEBPartner& P) {
    return P.Kind == TEEBPartnerKind::epGericht && IsBlank(P.ListVersionID);
  };
  if (Unversioned(AData.AbsenderHin) || Unversioned(AData.EmpfaengerHin)) {
    const std::string Version = FindCodeListVersion(CourtCodeListPath());
    if (!IsBlank(Version)) return Version;
  }
  return std::string(CourtListDefaultVersion);
}

// The decision as every answer takes it, whichever front end built it.
TEEBCreateOptions Normalized(TEEBCreateOptions AOptions) {
  AOptions.RejectionText = NormalizedRefusalText(AOptions.RejectionText);
  return AOptions;
}

// One path of an answer as the system sees it, asked once per answer however many rules look at it.
struct TPathFacts {
  std::string Path;
  TPathKind Kind = TPathKind::None;     // after following links
  TEntryKind Entry = TEntryKind::None;  // the name itself
  bool Exists() const { return Kind != TPathKind::None; }
  // Only an answer or a free name is written: nothing at all, or a regular file that is no link.
  bool Writable() const { return Entry == TEntryKind::None || Entry == TEntryKind::File; }
};

// The court's file, the two files of an answer and the folder the program named for it.
struct TAnswerPaths {
  TPathFacts Input, Xml, Pdf, Own;
};

TAnswerPaths PathsOf(const std::string& AInputFile, const TEEBOutput& AOutput) {
  const auto Facts = [](const std::string& APath) {
    if (IsBlank(APath)) return TPathFacts{APath};
    return TPathFacts{APath, KindOf(APath), EntryKindOf(APath)};
  };
  return {Facts(AInputFile), Facts(AOutput.XmlFile), Facts(AOutput.PdfFile), Facts(AOutput.OwnFolder)};
}

// A name of the file itself, not one that walks the folders ("", ".", "..").
bool IsPlainName(std::string_view AName) { return !AName.empty() && AName != "." && AName != ".."; }

// Two names of files still to be written are one when they resolve to the same path. Names in one
// folder, spelt alike, resolve alike: then the names alone decide, without asking the system.
bool ResolveAlike(const std::string& A, const std::string& B) {
  const std::string FolderA = FolderPart(A), FolderB = FolderPart(B);
  const std::string_view NameA = std::string_view(A).substr(FolderA.size());
  const std::string_view NameB = std::string_view(B).substr(FolderB.size());
  if (IsPlainName(NameA) && IsPlainName(NameB) && FolderA == FolderB) return NameA == NameB;
  namespace fs = std::filesystem;
  std::error_code EcA, EcB;
  const fs::path PA = fs::weakly_canonical(fs::absolute(NativePath(A), EcA), EcA);
  const fs::path PB = fs::weakly_canonical(fs::absolute(NativePath(B), EcB), EcB);
  return !EcA && !EcB && PA == PB;
}

// Both names lead to one file: by the same spelling, another spelling or a link. Two files that exist are
// one when the system says so; a name that exists and one that does not are never one.
bool SameFile(const TPathFacts& A, const TPathFacts& B) {
  if (A.Exists() && B.Exists()) {
    std::error_code Ec;
    return std::filesystem::equivalent(NativePath(A.Path), NativePath(B.Path), Ec) && !Ec;
  }
  return A.Exists() == B.Exists() && ResolveAlike(A.Path, B.Path);
}

// Something other than a folder is there: writing replaces it.
bool Occupied(const TPathFacts& APath) { return APath.Exists() && APath.Kind != TPathKind::Folder; }

// A court's message at APath, by what the file says; none for anything else.
std::optional<TAnswerOnDisk> CourtsMessageAt(const TPathFacts& APath) {
  if (APath.Entry != TEntryKind::File) return std::nullopt;
  std::optional<TAnswerOnDisk> R = ReadAnswerOnDisk(APath.Path);
  if (R && R->CourtsMessage) return R;
  return std::nullopt;
}

std::string StaleReport(const TAnswerPaths& APaths, const TEEBCreateOptions& AOptions) {
  if (AOptions.CreatePdf || IsBlank(APaths.Pdf.Path) || IsBlank(APaths.Xml.Path)) return {};
  if (APaths.Xml.Kind != TPathKind::File || APaths.Pdf.Entry != TEntryKind::File) return {};
  if (SameFile(APaths.Pdf, APaths.Xml)) return {};
  if (!IsBlank(APaths.Input.Path) && SameFile(APaths.Pdf, APaths.Input)) return {};
  if (CourtsMessageAt(APaths.Pdf)) return {};  // never removed as a report: the court's message is no report
  return APaths.Pdf.Path;
}

void CheckPaths(const TAnswerPaths& APaths, const TEEBCreateOptions& AOptions) {
  if (IsBlank(APaths.Xml.Path))
    throw EEEBServiceError("Keine XML-Ausgabedatei übergeben.", TEEBErrorKind::ekNoOutputFile);
  if (AOptions.CreatePdf) {
    if (IsBlank(APaths.Pdf.Path))
      throw EEEBServiceError("Keine PDF-Ausgabedatei übergeben.", TEEBErrorKind::ekNoOutputFile);
    if (SameFile(APaths.Xml, APaths.Pdf))
      throw EEEBServiceError(
          "Die PDF-Ausgabedatei darf nicht dieselbe Datei wie die XML-Ausgabedatei sein. "
          "Bitte wählen Sie für die XML-Ausgabedatei einen Namen mit der Endung \".xml\".",
          TEEBErrorKind::ekReportIsMessage);
  }
  // The answer must never replace the court's request it answers.
  if (!IsBlank(APaths.Input.Path) &&
      (SameFile(APaths.Input, APaths.Xml) || (AOptions.CreatePdf && SameFile(APaths.Input, APaths.Pdf))))
    throw EEEBServiceError(
        "Die Ausgabedatei darf nicht die eingehende XJustiz-Datei sein. Bitte wählen Sie einen anderen Ordner oder "
        "Namen.",
        TEEBErrorKind::ekOutputIsRequest);
  if (!APaths.Xml.Writable()) ThrowNotRegularFile(APaths.Xml.Path);
  if (AOptions.CreatePdf && !APaths.Pdf.Writable()) ThrowNotRegularFile(APaths.Pdf.Path);
  if (APaths.Own.Entry != TEntryKind::None && APaths.Own.Entry != TEntryKind::Folder)
    ThrowNotRegularFile(APaths.Own.Path);
}

// What writing an answer does to files already there: the court's messages it replaces, the other files
// it replaces, the report of an earlier answer it removes.
struct TReplacedFiles {
  std::vector<std::pair<std::string, TAnswerOnDisk>> CourtsMessages;
  std::vector<std::string> Replaced, Removed;
};

TReplacedFiles ReplacedFiles(const TAnswerPaths& APaths, const TEEBCreateOptions& AOptions) {
  TReplacedFiles R;
  const auto Replace = [&](const TPathFacts& APath) {
    if (!Occupied(APath)) return;
    if (const std::optional<TAnswerOnDisk> Court = CourtsMessageAt(APath))
      R.CourtsMessages.emplace_back(APath.Path, *Court);
    else
      R.Replaced.push_back(APath.Path);
  };
  Replace(APaths.Xml);
  if (AOptions.CreatePdf) Replace(APaths.Pdf);
  const std::string Stale = StaleReport(APaths, AOptions);
  if (!Stale.empty()) R.Removed.push_back(Stale);
  return R;
}

void AddError(TEEBCheck& ACheck, const Exception& AError) { ACheck.Errors.push_back({AError.Kind(), AError.what()}); }

void CheckReceiptDate(const TEEBCreateOptions& AOptions, TEEBCheck& ACheck) {
  if (!AOptions.Accepted) return;  // a refusal carries no receipt date
  try {
    CheckDateTime(AOptions.ReceiptDate);
  } catch (const Exception&) {
    ACheck.Errors.push_back({TEEBErrorKind::ekInvalidReceiptDate, std::string(InvalidReceiptDateMessage)});
  }
}

// The writer's rule, told as the user needs it: a reason not chosen, or one that needs its text.
void CheckReason(const TEEBCreateOptions& AOptions, TEEBCheck& ACheck) {
  try {
    CheckRefusal(AOptions);
  } catch (const Exception& E) {
    const TRefusalReason* Reason = FindRefusalReason(AOptions.RejectionCode);
    if (E.Kind() == TEEBErrorKind::ekRefusalTextMissing && Reason)
      ACheck.Errors.push_back({E.Kind(), RefusalTextMissingMessage(Reason->Label)});
    else if (E.Kind() == TEEBErrorKind::ekNoRefusalReason && IsBlank(AOptions.RejectionCode))
      ACheck.Errors.push_back({E.Kind(), std::string(NoReasonChosenMessage)});
    else
      AddError(ACheck, E);
  }
}

// The request's values and the decision as the message carries them; the report items stay behind.
void CheckTexts(const TEEBRequest& ARequest, const TEEBCreateOptions& AOptions, TEEBCheck& ACheck) {
  TEEBRequestData Data = MessageValuesOf(ARequest.Data);
  TEEBCreateOptions Options = AOptions;
  try {
    FitToReturnMessage(Data, Options);
  } catch (const Exception& E) {
    AddError(ACheck, E);
  }
}

void ThrowFirstError(const TEEBCheck& ACheck) {
  if (ACheck.Errors.empty()) return;
  const TEEBError& First = ACheck.Errors.front();
  throw EEEBServiceError(First.Text, First.Kind);
}

// The errors of CheckAnswer alone, without its questions.
TEEBCheck AnswerErrors(const TEEBRequest* ARequest, const TEEBCreateOptions& AOptions, const TAnswerPaths& APaths) {
  TEEBCheck R = CheckDecision(ARequest, AOptions);
  try {
    CheckPaths(APaths, AOptions);
  } catch (const Exception& E) {
    AddError(R, E);
  }
  return R;
}

// The texts as the message carries them; one outside its character set fails as CheckAnswer names it.
void FitTexts(TEEBRequestData& AData, TEEBCreateOptions& AOptions) {
  try {
    FitToReturnMessage(AData, AOptions);
  } catch (const Exception& E) {
    throw EEEBServiceError(E.what(), E.Kind());
  }
}

constexpr std::string_view Paragraph = "\r\n\r\n", LineBreak = "\r\n";

// Names every file the answer replaces, and the report of the earlier answer it deletes.
std::string ReplaceFilesText(const TReplacedFiles& AFiles) {
  std::string R;
  if (!AFiles.Replaced.empty())
    R += AFiles.Replaced.size() == 1 ? "Diese Datei gibt es bereits; sie wird überschrieben:"
                                     : "Diese Dateien gibt es bereits; sie werden überschrieben:";
  for (const std::string& F : AFiles.Replaced) R.append(LineBreak).append(F);
  for (const std::string& F : AFiles.Removed) {
    if (!R.empty()) R += Paragraph;
    R.append("Dieser Bericht gehört zur bisherigen Antwort und wird gelöscht, weil kein neuer Bericht erstellt wird:")
        .append(LineBreak)
        .append(F);
  }
  return R.append(Paragraph).append("Trotzdem speichern?");
}

// An answer on disk to another of the court's messages, said plainly before the files are named: after
// answering one message, the save dialog offers the same folder and name for the next.
std::string OtherAnswerWarning(const TEEBRequest& ARequest, const std::string& AXmlFile, const TAnswerOnDisk& AOther) {
  // Told apart by the court's file numbers, or by the message ids where those do not differ.
  const TEEBRequestData& D = ARequest.Data;
  const bool ByFileNumber = !IsBlank(AOther.CourtFileNumber) && AOther.CourtFileNumber != D.AktenzeichenAbsenderHin;
  const std::string Label = ByFileNumber ? "Aktenzeichen des Gerichts: " : "Nachrichten-ID: ";
  const auto Named = [&](const std::string& AValue) { return IsBlank(AValue) ? "" : " (" + Label + AValue + ")"; };
  return "Achtung: Die Datei " + AXmlFile + " ist die Antwort auf eine andere Nachricht des Gerichts" +
         Named(ByFileNumber ? AOther.CourtFileNumber : AOther.CourtMessageId) + ", nicht auf diese" +
         Named(ByFileNumber ? D.AktenzeichenAbsenderHin : D.OriginalOwnMessageID) +
         ". Wird sie überschrieben, ist die Antwort auf jene Nachricht verloren. Speichern Sie jede Antwort in einem "
         "eigenen Ordner.";
}

// Replacing the answer to this very message is asked as always; replacing the answer to another warns.
TEEBQuestion ReplaceQuestion(const TEEBRequest& ARequest, const TEEBOutput& AOutput, const TReplacedFiles& AFiles) {
  const std::optional<TAnswerOnDisk> Earlier = ReadAnswerOnDisk(AOutput.XmlFile);
  if (!Earlier || Earlier->CourtsMessage ||
      SameCourtMessage(Earlier->CourtMessageId, ARequest.Data.OriginalOwnMessageID))
    return {TEEBQuestionKind::qkReplaceFiles, ReplaceFilesText(AFiles)};
  return {TEEBQuestionKind::qkReplaceOtherAnswer,
          OtherAnswerWarning(ARequest, AOutput.XmlFile, *Earlier) + std::string(Paragraph) + ReplaceFilesText(AFiles)};
}

// The court's download and the answer share the name xjustiz_nachricht.xml: a court's message at a path
// written is asked about on its own, and a general yes never approves it.
std::string CourtsMessageWarning(const std::string& APath, const TAnswerOnDisk& AMessage) {
  const std::string Named = IsBlank(AMessage.CourtFileNumber) ? "" : " (Aktenzeichen " + AMessage.CourtFileNumber + ")";
  return "Achtung: " + APath + " ist eine Nachricht des Gerichts" + Named +
         ", keine Antwort. Wird sie ersetzt, ist sie verloren.";
}

// The questions about the files at the output, as they are on disk now.
std::vector<TEEBQuestion> FileQuestions(const TEEBRequest& ARequest, const TEEBOutput& AOutput,
                                        const TReplacedFiles& AFiles) {
  std::vector<TEEBQuestion> R;
  if (!AFiles.Replaced.empty() || !AFiles.Removed.empty()) R.push_back(ReplaceQuestion(ARequest, AOutput, AFiles));
  for (const auto& [Path, Message] : AFiles.CourtsMessages)
    R.push_back({TEEBQuestionKind::qkReplaceCourtMessage, CourtsMessageWarning(Path, Message) + " Trotzdem ersetzen?"});
  return R;
}

std::string ReceiptDateQuestion(const TEEBCreateOptions& AOptions, const std::string& AWhy) {
  return "Das Empfangsdatum " + FormatGermanDate(AOptions.ReceiptDate) + AWhy + " Trotzdem erstellen?";
}

// The same day AYears later (28 February for 29 February in a common year); nothing beyond the calendar.
std::optional<TDateTime> YearsLater(TDateTime ADay, int AYears) {
  TDateTimeParts P = DecodeDateTime(ADay);
  P.Year += AYears;
  constexpr int February = 2, LeapDay = 29;
  if (P.Month == February && P.Day == LeapDay) --P.Day;
  try {
    return EncodeDateTime(P);
  } catch (const Exception&) {
    return std::nullopt;
  }
}

// The day the court created its message; nothing when it does not say.
std::optional<TDateTime> MessageDay(const TEEBRequest& ARequest) {
  return ParseIsoDate(std::string_view(ARequest.Data.ErstellungszeitpunktHin).substr(0, IsoDateLength));
}

// A receipt date a year or more away from the court's message or from today is a slip of the keyboard
// ("3.11.99", "01.01.0001"), not a receipt: no yes lets it reach a court.
void CheckReceiptDateRange(const TEEBRequest& ARequest, const TEEBCreateOptions& AOptions, TDateTime AToday,
                           TEEBCheck& ACheck) {
  if (!AOptions.Accepted) return;
  const TDateTime Day = DateOf(AOptions.ReceiptDate);
  const std::string Typed = "Das Empfangsdatum " + FormatGermanDate(Day);
  const std::optional<TDateTime> Latest = YearsLater(DateOf(AToday), 1);
  if (Latest && Day > *Latest)
    ACheck.Errors.push_back({TEEBErrorKind::ekInvalidReceiptDate,
                             Typed + " liegt mehr als ein Jahr in der Zukunft. Bitte prüfen Sie das Datum."});
  const std::optional<TDateTime> Created = MessageDay(ARequest);
  const std::optional<TDateTime> Earliest = Created ? YearsLater(*Created, -1) : std::nullopt;
  if (Earliest && Day < *Earliest)
    ACheck.Errors.push_back({TEEBErrorKind::ekInvalidReceiptDate,
                             Typed + " liegt mehr als ein Jahr vor dem Erstellungsdatum der Nachricht des Gerichts (" +
                                 FormatGermanDate(*Created) + "). Bitte prüfen Sie das Datum."});
}

void AskAboutReceiptDate(const TEEBRequest& ARequest, const TEEBCreateOptions& AOptions, TDateTime AToday,
                         TEEBCheck& ACheck) {
  if (!AOptions.Accepted) return;
  const TDateTime Day = DateOf(AOptions.ReceiptDate);
  if (Day > DateOf(AToday))
    ACheck.Questions.push_back(
        {TEEBQuestionKind::qkFutureReceiptDate, ReceiptDateQuestion(AOptions, " liegt in der Zukunft.")});
  const std::string& Created = ARequest.Data.ErstellungszeitpunktHin;
  const std::optional<TDateTime> CreatedDay = MessageDay(ARequest);
  if (CreatedDay && Day < *CreatedDay)
    ACheck.Questions.push_back({TEEBQuestionKind::qkReceiptDateBeforeMessage,
                                ReceiptDateQuestion(AOptions,
                                                    " liegt vor dem Erstellungsdatum der Nachricht des "
                                                    "Gerichts (" +
                                                        IsoDateToGermanDate(Created) + ").")});
}

// The court's file is still what was read; returns its SHA-256 when AWithSha256.
std::string CheckFingerprint(const TEEBRequest& ARequest, bool AWithSha256) {
  bool Same = false;
  std::string Sha256;
  try {
    const TFileBytes Bytes = ReadAllBytes(ARequest.Path);
    Same = FingerprintOf(Bytes.View()) == ARequest.Fingerprint;
    if (Same && AWithSha256) Sha256 = Sha256Hex(Bytes.View());
  } catch (const Exception&) {
    // gone or unreadable: no longer what was read
  }
  if (!Same) throw EEEBServiceError(std::string(RequestChangedMessage), TEEBErrorKind::ekRequestChanged);
  return Sha256;
}

// The answer's row while its files are written. Settled as done by Finish; on every other way out as
// the files say, so that a failure after a file was put in place still leaves row and files in step.
class TRecord {
public:
  TRecord(const TEEBRecording& ARecording, TRegisterRow ARow) : FRegister(ARecording.Register), FRow(std::move(ARow)) {
    if (!FRegister) return;
    try {
      FId = FRegister->Begin(FRow, ARecording.KnownLatest);
    } catch (const ERegisterConflict& E) {
      throw ERegisterError(std::string(E.what()) + " " + EarlierAnswerFact(E.Earlier) +
                           " Es wurde nichts gespeichert.");
    }
  }
  ~TRecord() {
    if (FId == 0) return;
    try {
      FRegister->Settle(FId, SettledByFiles(FRow));
    } catch (...) {
      // the row stays being written and is settled by the files when the register is next opened
    }
  }
  TRecord(const TRecord&) = delete;
  TRecord& operator=(const TRecord&) = delete;
  std::int64_t Finish(bool AWithReport) {
    const std::int64_t Id = std::exchange(FId, 0);
    if (Id == 0) return 0;
    try {
      FRegister->Finish(Id, AWithReport);
    } catch (...) {
      // as above: the answer is written, its row settles on the next open
    }
    return Id;
  }

private:
  static std::string EarlierAnswerFact(const TRegisterRow& AEarlier) {
    if (AEarlier.State == TRegisterState::rsBeingWritten) return "";
    return AlreadyAnsweredSummary(AEarlier) + " (" + AEarlier.XmlFile + ").";
  }
  TRegister* FRegister;
  TRegisterRow FRow;
  std::int64_t FId = 0;
};

// The run of this answer: its time and id from the caller, everything of the request from the request, the
// version by both.
TEEBRun RunFor(const TEEBRequest& ARequest, TEEBRun ARun) {
  ARun.Version = &AnswerVersionFor(ARequest.Data.XJustizVersionHin, ARun.CreatedAt);
  ARun.CourtListVersion = ARequest.CourtListVersion;
  ARun.AbsenderHinName = ARequest.AbsenderHinName;
  ARun.EmpfaengerHinName = ARequest.EmpfaengerHinName;
  return ARun;
}

// The schema knows only listed refusal codes: a message with another one ("Sonstige") is checked as built
// with the first listed code, so that everything else of it is still checked.
void ValidateAsBuilt(const std::string& AXml, const TEEBRequestData& AData, const TEEBCreateOptions& AOptions,
                     const TEEBRun& ARun) {
  if (!IsOtherReason(AOptions)) return ValidateReturnMessage(AXml, VersionOf(ARun));
  static_assert(RefusalReasons[0].InXJustizList, "the schema check needs a listed code first");
  TEEBCreateOptions Listed = AOptions;
  Listed.RejectionCode = RefusalReasons[0].Code;
  ValidateReturnMessage(WriteResponseXml(AData, Listed, ARun), VersionOf(ARun));
}

// A failure after a step has changed something says which file is in which state.
std::string Sentence(std::string ACause) {
  if (!ACause.empty() && ACause.back() != '.') ACause += '.';
  return ACause;
}

// The report of the earlier answer, removed before the message is put in place: the file a new report
// takes the place of, or the stale one when no report is written. OfAnAnswer: an answer lies beside it.
struct TEarlierReport {
  std::string Path;
  bool OfAnAnswer = false;
};

TEarlierReport EarlierReport(const TEEBOutput& AOutput, const TEEBCreateOptions& AOptions,
                             const TReplacedFiles& AFiles) {
  const auto Replaced = [&](const std::string& APath) {
    return std::ranges::find(AFiles.Replaced, APath) != AFiles.Replaced.end() ||
           std::ranges::any_of(AFiles.CourtsMessages, [&](const auto& C) { return C.first == APath; });
  };
  const bool OfAnAnswer = Replaced(AOutput.XmlFile);
  if (!AOptions.CreatePdf) return {AFiles.Removed.empty() ? std::string() : AFiles.Removed.front(), OfAnAnswer};
  return {Replaced(AOutput.PdfFile) ? AOutput.PdfFile : std::string(), OfAnAnswer};
}

void RemoveEarlierReport(const TFolder& AFolder, const TEarlierReport& AReport, const std::string& AXmlFile) {
  const std::optional<TFileFault> Fault = AFolder.Remove(std::string(FileNamePart(AReport.Path)));
  if (!Fault) return;
  const std::string Text =
      AReport.OfAnAnswer ? "Der Bericht " + AReport.Path +
                               " gehört zur bisherigen Antwort und konnte nicht gelöscht werden. Es wurde nichts "
                               "gespeichert; die Antwort " +
                               AXmlFile + " und der Bericht sind unverändert."
                         : "Die Datei " + AReport.Path +
                               " konnte nicht gelöscht werden, um dort den neuen Bericht zu speichern. Es wurde nichts "
                               "gespeichert.";
  throw EEEBServiceError(TEEBErrorKind::ekCannotWrite, Text, Fault->SystemText, " (", ")");
}

void PutMessageInPlace(TStagedFile& AMessage, const TEarlierReport& AEarlier) {
  try {
    AMessage.PutInPlace();
  } catch (const Exception& E) {
    const std::string& Xml = AMessage.TargetPath();
    if (AEarlier.Path.empty()) throw EEEBServiceError(TEEBErrorKind::ekCannotWrite, E.Text(), E.Reason(), " (", ")");
    TEEBCreated Done;
    Done.Removed.push_back(AEarlier.Path);
    throw EEEBPartlyCreated(
        Sentence(E.what()) +
            (AEarlier.OfAnAnswer
                 ? " Die Antwort wurde nicht gespeichert; " + Xml + " ist unverändert, der Bericht " + AEarlier.Path +
                       " daneben, der zu ihr gehörte, ist bereits gelöscht."
                 : " Die Antwort wurde nicht gespeichert; die Datei " + AEarlier.Path + " ist bereits gelöscht."),
        TEEBErrorKind::ekCannotWrite, std::move(Done));
  }
}

// Once the message is in place, a report that cannot be made or put in place leaves the answer without one.
void ReportNotWritten(const std::string& ACause, const std::string& AXmlFile, const std::string& APdfFile,
                      const TEarlierReport& AEarlier, TEEBCreated& ACreated) {
  const std::string Gone = AEarlier.Path.empty() ? "."
                           : AEarlier.OfAnAnswer ? "; der Bericht der bisherigen Antwort ist gelöscht."
                                                 : "; die Datei, die dort lag, ist gelöscht.";
  if (!AEarlier.Path.empty()) ACreated.Removed.push_back(AEarlier.Path);
  ACreated.ReportState = TEEBFileState::fsNotWritten;
  ACreated.ReportProblem =
      Sentence(ACause) + " Die Antwort " + AXmlFile + " wurde gespeichert, der Bericht " + APdfFile + " nicht" + Gone;
}

// How long an answer waits for another one to the same path or message before it gives up: far longer
// than writing an answer takes.
constexpr int LockWaitMs = 3000;
// A temporary file or lock of this program that nobody holds and is this old was left by a process that died.
constexpr int LeftoverAgeSeconds = 2;

std::string LockedText(const std::string& AWhat) {
  return AWhat +
         " wird gerade von einem anderen Vorgang beantwortet. Es wurde nichts gespeichert. Bitte versuchen "
         "Sie es gleich noch einmal.";
}

constexpr int LockRetryMs = 10;

// The lock of the court's message and that of the answer's path, both or neither: one is never held while
// waiting for the other, so that an answer waiting for a path stops no answer to the same message elsewhere.
void LockMessageAndPath(const TEEBRequestData& AData, const TFolder& AFolder, const std::string& AXmlFile,
                        std::optional<TLock>& AMessageLock, std::optional<TLock>& APathLock) {
  const std::string Id = LowerAscii(TrimControl(AData.OriginalOwnMessageID));
  const auto Deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(LockWaitMs);
  for (bool PathHeld = false;; PathHeld = true) {
    const auto Left =
        std::chrono::duration_cast<std::chrono::milliseconds>(Deadline - std::chrono::steady_clock::now());
    AMessageLock = Id.empty() ? TLock(-1, {}) : LockForUser("message " + Id, std::max<int>(0, Left.count()));
    // Out of time while the path was held by another: that one is what the user meets.
    if (!AMessageLock && PathHeld) throw EEEBServiceError(LockedText(AXmlFile), TEEBErrorKind::ekLocked);
    if (!AMessageLock) {
      const std::string Named =
          IsBlank(AData.AktenzeichenAbsenderHin) ? "" : " (Aktenzeichen " + AData.AktenzeichenAbsenderHin + ")";
      throw EEEBServiceError(LockedText("Die Nachricht des Gerichts" + Named), TEEBErrorKind::ekLocked);
    }
    APathLock = LockInFolder(AFolder, FileNamePart(AXmlFile), 0);
    if (APathLock) return;
    AMessageLock.reset();
    if (std::chrono::steady_clock::now() >= Deadline)
      throw EEEBServiceError(LockedText(AXmlFile), TEEBErrorKind::ekLocked);
    std::this_thread::sleep_for(std::chrono::milliseconds(LockRetryMs));
  }
}

// The questions about the files there, asked again under the lock: another process may have written
// there since the user said yes. Only what the user approved is done.
void CheckStillApproved(const TEEBRequest& ARequest, const TEEBOutput& AOutput, const TReplacedFiles& AFiles,
                        const std::vector<TEEBQuestionKind>& AApproved) {
  const auto Approved = [&](TEEBQuestionKind AKind) { return std::ranges::find(AApproved, AKind) != AApproved.end(); };
  if (!AFiles.CourtsMessages.empty() && !Approved(TEEBQuestionKind::qkReplaceCourtMessage)) {
    const auto& [Path, Message] = AFiles.CourtsMessages.front();
    throw EEEBServiceError(CourtsMessageWarning(Path, Message) +
                               " Sie wird nur mit einer Zustimmung ersetzt, die das ausdrücklich erlaubt. Es wurde "
                               "nichts gespeichert.",
                           TEEBErrorKind::ekOutputChanged);
  }
  for (const TEEBQuestion& Q : FileQuestions(ARequest, AOutput, AFiles)) {
    if (Approved(Q.Kind)) continue;
    throw EEEBServiceError("Die Datei " + AOutput.XmlFile +
                               " oder ihr Bericht wurde inzwischen von einem anderen Vorgang angelegt oder geändert. "
                               "Es wurde nichts gespeichert. Bitte prüfen Sie die Dateien und erstellen Sie die "
                               "Antwort noch einmal.",
                           TEEBErrorKind::ekOutputChanged);
  }
}

// A failed write is a write error, whatever the system's reason.
template <typename F>
void AsWriteError(F AStep) {
  try {
    AStep();
  } catch (Exception& E) {
    E.KindIfOther(TEEBErrorKind::ekCannotWrite);
    throw;
  }
}

// The folders an answer makes, removed again when it fails (only those it made, and only while empty).
class TMadeFolders {
public:
  TMadeFolders() = default;
  TMadeFolders(const TMadeFolders&) = delete;
  TMadeFolders& operator=(const TMadeFolders&) = delete;
  void Make(const std::string& AFileName) {
    AsWriteError([&] {
      for (std::string& F : CreateFolderOf(AFileName)) FMade.push_back(std::move(F));
    });
  }
  void Keep() { FMade.clear(); }
  ~TMadeFolders() {
    for (auto It = FMade.rbegin(); It != FMade.rend(); ++It) RemoveEmptyFolder(*It);
  }

private:
  std::vector<std::string> FMade;
};

// One answer being written, one at a time: made with the locks held, the paths checked and the questions
// asked again under them and every byte durable in temporary files beside the targets; Commit then changes
// the earlier files. Whatever fails before Commit changes nothing; the locks go with it.
class TAnswerWrite {
public:
  TAnswerWrite(const TEEBRequest& ARequest, const TEEBCreateOptions& AOptions, const TEEBOutput& AOutput,
               std::string_view AMessage, const std::string& AReport, bool AWithReport,
               const std::vector<TEEBQuestionKind>& AApproved)
      : FOutput(AOutput), FOptions(AOptions) {
    FMade.Make(AOutput.XmlFile);
    AsWriteError([&] { FXmlFolder.emplace(FolderPart(AOutput.XmlFile), AOutput.XmlFile); });
    LockMessageAndPath(ARequest.Data, *FXmlFolder, AOutput.XmlFile, FMessageLock, FPathLock);

    // Under the locks the disk as it is now decides.
    const TAnswerPaths Paths = PathsOf(ARequest.Path, AOutput);
    CheckPaths(Paths, AOptions);
    FReplaced = ReplacedFiles(Paths, AOptions);
    CheckStillApproved(ARequest, AOutput, FReplaced, AApproved);
    FEarlier = EarlierReport(AOutput, AOptions, FReplaced);
    // The report's folder, where it is another: made for a new report, needed for removing an earlier one.
    if (!IsBlank(AOutput.PdfFile) && FolderPart(AOutput.PdfFile) != FolderPart(AOutput.XmlFile) &&
        (AWithReport || !FEarlier.Path.empty())) {
      if (AWithReport) FMade.Make(AOutput.PdfFile);
      AsWriteError([&] { FReportFolder.emplace(FolderPart(AOutput.PdfFile), AOutput.PdfFile); });
    }
    FXmlFolder->RemoveLeftovers(LeftoverAgeSeconds);
    if (FReportFolder) FReportFolder->RemoveLeftovers(LeftoverAgeSeconds);

    AsWriteError([&] {
      FMessage.emplace(*FXmlFolder, std::string(FileNamePart(AOutput.XmlFile)));
      FMessage->Write(AMessage);
      if (AWithReport) {
        FReport.emplace(PdfFolder(), std::string(FileNamePart(AOutput.PdfFile)));
        FReport->Write(AReport);
      }
    });
  }

  // Every byte is durable; now the earlier report goes first, whether a new one takes its place or not:
  // whichever step fails, no report is left that contradicts the answer beside it. AWhyNoReport: why a
  // report asked for was not made.
  void Commit(TEEBCreated& ACreated, const std::string& AWhyNoReport) {
    // Whatever was renamed or removed is made durable on the way out; the files themselves already are.
    struct TSyncOnExit {
      const TAnswerWrite& Write;
      ~TSyncOnExit() { Write.SyncFolders(); }
    } Sync{*this};
    if (!FEarlier.Path.empty()) RemoveEarlierReport(PdfFolder(), FEarlier, FOutput.XmlFile);
    ACreated.Removed = FReplaced.Removed;  // only a stale report, which an answer with a report has none of
    PutMessageInPlace(*FMessage, FEarlier);
    FMade.Keep();
    ACreated.Written.push_back(FOutput.XmlFile);
    if (!FOptions.CreatePdf) return;
    if (!FReport) return ReportNotWritten(AWhyNoReport, FOutput.XmlFile, FOutput.PdfFile, FEarlier, ACreated);
    try {
      FReport->PutInPlace();
    } catch (const Exception& E) {
      return ReportNotWritten(E.what(), FOutput.XmlFile, FOutput.PdfFile, FEarlier, ACreated);
    }
    ACreated.Written.push_back(FOutput.PdfFile);
    ACreated.ReportState = TEEBFileState::fsWritten;
  }

private:
  const TFolder& PdfFolder() const { return FReportFolder ? *FReportFolder : *FXmlFolder; }
  // A folder that cannot be made durable changes nothing of what is already in place.
  void SyncFolders() const noexcept {
    for (const std::optional<TFolder>* F : {&FXmlFolder, &FReportFolder}) {
      try {
        if (*F) (*F)->Sync(FOutput.XmlFile);
      } catch (...) {
      }
    }
  }

  const TEEBOutput& FOutput;
  const TEEBCreateOptions& FOptions;
  // Declared in the order taken; let go in the reverse order: the temporary files first, the locks last.
  std::optional<TLock> FMessageLock;
  TMadeFolders FMade;
  std::optional<TFolder> FXmlFolder, FReportFolder;
  std::optional<TLock> FPathLock;
  TReplacedFiles FReplaced;
  TEarlierReport FEarlier;
  std::optional<TStagedFile> FMessage, FReport;
};

}  // namespace

const TEEBQuestionKindInfo& QuestionKindInfo(TEEBQuestionKind AKind) {
  for (const TEEBQuestionKindInfo& K : QuestionKinds)
    if (K.Kind == AKind) return K;
  return QuestionKinds[std::size(QuestionKinds) - 1];
}

std::string_view QuestionKindId(TEEBQuestionKind AKind) { return QuestionKindInfo(AKind).Id; }

const std::vector<TEEBQuestionKind>& KindsApprovedByPlainYes() {
  static const std::vector<TEEBQuestionKind> Kinds = [] {
    std::vector<TEEBQuestionKind> R;
    for (const TEEBQuestionKindInfo& K : QuestionKinds)
      if (!K.Warning) R.push_back(K.Kind);
    return R;
  }();
  return Kinds;
}

const TEEBQuestionKindInfo* FindQuestionKind(std::string_view AId) {
  for (const TEEBQuestionKindInfo& K : QuestionKinds)
    if (K.Id == AId) return &K;
  return nullptr;
}

namespace {

TEEBRequest ReadWith(const std::string& APath, TEEBRequestData (*ALoad)(const std::string&, TFingerprint*)) {
  TEEBRequest R;
  R.Path = APath;
  R.Data = IsZipFileName(APath) ? LoadRequestDataFromZip(APath, &R.Fingerprint) : ALoad(APath, &R.Fingerprint);
  try {
    R.AbsenderHinName = CourtNameOf(R.Data.AbsenderHin);
    R.EmpfaengerHinName = CourtNameOf(R.Data.EmpfaengerHin);
  } catch (const Exception& E) {
    R.AbsenderHinName.clear();
    R.EmpfaengerHinName.clear();
    R.CourtListError = E.what();
  }
  R.CourtListVersion = CourtListVersionFor(R.Data);
  return R;
}

}  // namespace

TEEBRequest ReadRequest(const std::string& APath) { return ReadWith(APath, LoadRequestDataFromFile); }

TEEBRequest ReadMessage(const std::string& APath) { return ReadWith(APath, LoadMessageDataFromFile); }

TEEBOutput OutputAt(const std::string& AXmlFile) { return {AXmlFile, ReportFileNameFor(AXmlFile)}; }

std::string StaleReportFile(const std::string& AInputFile, const TEEBOutput& AOutput,
                            const TEEBCreateOptions& AOptions) {
  return StaleReport(PathsOf(AInputFile, AOutput), AOptions);
}

void CheckOutputPaths(const std::string& AInputFile, const TEEBOutput& AOutput, const TEEBCreateOptions& AOptions) {
  CheckPaths(PathsOf(AInputFile, AOutput), AOptions);
}

bool IsOtherReason(const TEEBCreateOptions& AOptions) {
  const TRefusalReason* Reason = FindRefusalReason(AOptions.RejectionCode);
  return !AOptions.Accepted && Reason && !Reason->InXJustizList;
}

std::string NormalizedRefusalText(std::string_view AText) { return TrimControl(AText); }

TEEBCheck CheckDecision(const TEEBRequest* ARequest, const TEEBCreateOptions& AOptions) {
  const TEEBCreateOptions Options = Normalized(AOptions);
  TEEBCheck R;
  if (!ARequest) R.Errors.push_back({TEEBErrorKind::ekNoInput, std::string(NoRequestChosenMessage)});
  CheckReceiptDate(Options, R);
  CheckReason(Options, R);
  if (ARequest) CheckTexts(*ARequest, Options, R);
  return R;
}

TEEBCheck CheckAnswer(const TEEBRequest* ARequest, const TEEBCreateOptions& AOptions, const TEEBOutput& AOutput,
                      TDateTime AToday, TRegister* ARegister) {
  const TAnswerPaths Paths = PathsOf(ARequest ? ARequest->Path : std::string(), AOutput);
  TEEBCheck R = AnswerErrors(ARequest, AOptions, Paths);
  if (ARequest && R.Errors.empty()) CheckReceiptDateRange(*ARequest, AOptions, AToday, R);
  if (!R.Errors.empty()) return R;  // nothing to ask about an answer that cannot be written
  if (ARegister) {
    try {
      const std::vector<TRegisterRow> Earlier = ARegister->Find(ARequest->Data.OriginalOwnMessageID);
      if (!Earlier.empty()) R.Answered = Earlier.front();
    } catch (const ERegisterError& E) {
      AddError(R, E);
      return R;
    }
  }
  const std::string_view Name = FileNamePart(AOutput.XmlFile);
  if (Name != MessageFileName)
    R.Questions.push_back({TEEBQuestionKind::qkOutputName,
                           "Das Gericht erwartet die Antwort unter dem Namen " + std::string(MessageFileName) +
                               ". Trotzdem unter dem Namen „" + std::string(Name) + "“ speichern?"});
  for (TEEBQuestion& Q : FileQuestions(*ARequest, AOutput, ReplacedFiles(Paths, AOptions)))
    R.Questions.push_back(std::move(Q));
  if (R.Answered) R.Questions.push_back({TEEBQuestionKind::qkAlreadyAnswered, AlreadyAnsweredQuestion(*R.Answered)});
  AskAboutReceiptDate(*ARequest, AOptions, AToday, R);
  if (IsOtherReason(AOptions))
    R.Questions.push_back({TEEBQuestionKind::qkOtherReason, std::string(OtherReasonQuestion)});
  return R;
}

TEEBCreated CreateAnswer(const TEEBRequest& ARequest, const TEEBCreateOptions& AOptions, const TEEBOutput& AOutput,
                         TEEBRun ARun, const TEEBRecording& ARecording,
                         const std::vector<TEEBQuestionKind>& AApproved) {
  // CheckAnswer's errors in its order, each rule asked once. The texts are fitted once: the message and
  // the report show the same texts.
  TEEBCheck Decision;
  TEEBCreateOptions Options = Normalized(AOptions);
  CheckReceiptDate(Options, Decision);
  CheckReason(Options, Decision);
  ThrowFirstError(Decision);
  TEEBRequestData Data = ARequest.Data;
  FitTexts(Data, Options);
  const TAnswerPaths Paths = PathsOf(ARequest.Path, AOutput);
  CheckPaths(Paths, AOptions);
  const std::string RequestSha256 = CheckFingerprint(ARequest, ARecording.Register != nullptr);

  const TEEBRun Run = RunFor(ARequest, std::move(ARun));
  const std::string Xml = WriteResponseXml(Data, Options, Run);
  ValidateAsBuilt(Xml, Data, Options, Run);
  const bool WithReport = Options.CreatePdf && ARequest.CourtListError.empty();
  const std::string Pdf = WithReport ? TEEBPdfBuilder::BuildPdfBytes(Data, Options, Run) : std::string();

  std::string Bytes;
  Bytes.reserve(Utf8Bom.size() + Xml.size());
  Bytes.append(Utf8Bom).append(Xml);
  // Everything is built: locked, checked again and written to temporary files; the row goes into the
  // register before anything changes on disk.
  TAnswerWrite Write(ARequest, Options, AOutput, Bytes, Pdf, WithReport, AApproved);
  TRecord Record(ARecording, ARecording.Register ? AnswerRow(ARequest, Options, Run, AOutput, Bytes,
                                                             Options.CreatePdf && WithReport ? &Pdf : nullptr,
                                                             RequestSha256, ARecording.FrontEnd)
                                                 : TRegisterRow());
  TEEBCreated R;
  R.Version = &VersionOf(Run);
  Write.Commit(R, ARequest.CourtListError);
  R.RegisterRow = Record.Finish(R.ReportState == TEEBFileState::fsWritten);
  return R;
}

void WarmUp() noexcept {
  // Each part that fails to load (out of memory, too) fails again, with its message, in the answer that
  // needs it.
  try {
    LoadXJustizSchema(AnswerVersionFor({}, NowLocal()));
  } catch (...) {
  }
  try {
    FindCodeListVersion(CourtCodeListPath());  // reads the list into its table
  } catch (...) {
  }
}

}  // namespace eeb

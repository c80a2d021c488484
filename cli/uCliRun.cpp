#include "cli/uCliRun.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <map>
#include <set>
#include <system_error>

#include "eeb/uAnswerFolder.h"
#include "eeb/uEEBErrors.h"
#include "eeb/uEEBRun.h"
#include "eeb/uFileInput.h"
#include "eeb/uPath.h"
#include "eeb/uSystem.h"
#include "eeb/uText.h"
#include "eeb/uXJustiz.h"
#include "service/uAnswerRecord.h"

namespace eeb::cli {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view XmlExtension = ".xml";

bool IsXmlFileName(std::string_view AName) {
  return AName.size() > XmlExtension.size() &&
         SameTextAscii(AName.substr(AName.size() - XmlExtension.size()), XmlExtension);
}

// The *.xml entries of a folder that are not folders themselves, sorted by name.
std::vector<std::string> XmlFilesIn(const std::string& AFolder, std::error_code& AEc) {
  std::vector<std::string> Names;
  for (fs::directory_iterator It(NativePath(AFolder), AEc), End; !AEc && It != End; It.increment(AEc)) {
    const std::string Name = Utf8Path(It->path().filename());
    std::error_code Ignored;
    if (IsXmlFileName(Name) && !It->is_directory(Ignored)) Names.push_back(Name);
  }
  std::sort(Names.begin(), Names.end());
  return Names;
}

TCliResult ResultFor(const std::string& AFile) {
  TCliResult R;
  R.File = AFile;
  return R;
}

void SetError(TCliResult& AResult, std::string_view AId, const std::string& AText) {
  AResult.ErrorId = AId;
  AResult.ErrorText = AText;
}

// The folder names given so far, as a system that ignores case compares them.
struct TFolderNames {
  std::set<std::string> Used;
  // Per base, the number below which every suffix is taken; names are only ever added, so the first
  // free one never lies below it, and many requests of one name cost no more than as many others.
  std::map<std::string, int> TakenBelow;
};

// Two requests of one batch never share a folder: the base, or the base with the first free "_2", "_3", ...
std::string UniqueName(const std::string& ABase, TFolderNames& ANames) {
  constexpr int FirstSuffix = 2;
  int& N = ANames.TakenBelow[LowerAscii(ABase)];
  std::string Name = N < FirstSuffix ? ABase : ABase + "_" + std::to_string(N);
  while (ANames.Used.contains(LowerAscii(Name))) {
    N = std::max(N + 1, FirstSuffix);
    Name = ABase + "_" + std::to_string(N);
  }
  ANames.Used.insert(LowerAscii(Name));
  return Name;
}

std::string AbsolutePath(const std::string& APath) {
  std::error_code Ec;
  const fs::path Absolute = fs::absolute(NativePath(APath), Ec);
  return Ec ? APath : Utf8Path(Absolute);
}

// The questions not answered with yes: "--yes" would answer them unless one of them is a warning.
std::string QuestionsText(const std::vector<TEEBQuestion>& AOpen) {
  std::string Warnings;
  for (const TEEBQuestion& Q : AOpen)
    if (QuestionKindInfo(Q.Kind).Warning)
      Warnings += (Warnings.empty() ? "" : ",") + std::string(QuestionKindId(Q.Kind));
  std::string R = Warnings.empty() ? "Rückfrage ohne --yes:" : "Rückfrage ohne --allow " + Warnings + ":";
  for (const TEEBQuestion& Q : AOpen) R += " " + Q.Text;
  return R;
}

std::string RepeatText(const std::string& AFile, const std::string& AFirst, const std::string& AId) {
  const std::string Rule = " Jede Nachricht wird in einem Aufruf nur einmal beantwortet, mit der ersten Datei.";
  if (AFile == AFirst) return "Die Datei ist in diesem Aufruf mehrfach angegeben." + Rule;
  return "Die Datei enthält dieselbe Nachricht des Gerichts (Nachrichten-ID " + AId + ") wie „" + AFirst + "“." + Rule;
}

// A court gets one answer per message: a later file with the message id of an earlier one (a copy, a link,
// the same file or folder given twice) is not answered.
void MarkRepeats(std::vector<TCliResult>& AResults) {
  std::map<std::string, std::string> FirstFile;  // by CourtMessageKey, the key of SameCourtMessage
  for (TCliResult& R : AResults) {
    if (!R.Ok()) continue;
    const std::string Id = TrimControl(R.Request->Data.OriginalOwnMessageID);
    if (Id.empty()) continue;
    const auto [First, New] = FirstFile.emplace(CourtMessageKey(Id), R.File);
    if (New) continue;
    R.SameMessageAs = First->second;
    SetError(R, RepeatedMessageId, RepeatText(R.File, First->second, Id));
  }
}

// How to answer when the register cannot be used.
constexpr std::string_view WithoutRegisterHint = " Ohne Antwortregister antworten Sie mit --no-register.";

std::string WithHint(const Exception& AError) {
  return AError.Kind() == TEEBErrorKind::ekRegister ? std::string(AError.what()) + std::string(WithoutRegisterHint)
                                                    : std::string(AError.what());
}

void AnswerOne(TCliResult& AResult, const TAnswerArgs& AArgs, TDateTime AToday, TRegister* ARegister) {
  const TEEBOutput Output = OutputAt(AResult.XmlFile);
  const TEEBCheck Check = CheckAnswer(&*AResult.Request, AArgs.Decision, Output, AToday, ARegister);
  if (!Check.Errors.empty()) {
    const TEEBError& First = Check.Errors.front();
    return SetError(
        AResult, ErrorKindId(First.Kind),
        First.Kind == TEEBErrorKind::ekRegister ? First.Text + std::string(WithoutRegisterHint) : First.Text);
  }
  AResult.Answered = Check.Answered;
  if (AArgs.SkipAnswered && Check.Answered && SameDecision(*Check.Answered, AArgs.Decision)) {
    AResult.Skipped = true;
    return;
  }
  AResult.Questions = Check.Questions;
  std::vector<TEEBQuestion> Open;
  for (const TEEBQuestion& Q : Check.Questions)
    if (!AArgs.Allowed.contains(Q.Kind)) Open.push_back(Q);
  if (!Open.empty()) return SetError(AResult, QuestionNeedsYesId, QuestionsText(Open));
  try {
    const TEEBRecording Recording{ARegister, FrontEndCommandLine, Check.Answered ? Check.Answered->Id : 0};
    AResult.Created = CreateAnswer(*AResult.Request, AArgs.Decision, Output, NewRun(), Recording);
    if (AResult.Created.ReportState == TEEBFileState::fsNotWritten)
      SetError(AResult, ErrorKindId(TEEBErrorKind::ekAnswerWithoutReport), AResult.Created.ReportProblem);
  } catch (const Exception& E) {
    SetError(AResult, ErrorKindId(E.Kind()), WithHint(E));
  } catch (const std::exception& E) {
    SetError(AResult, ErrorKindId(TEEBErrorKind::ekOther), E.what());
  }
}

}  // namespace

TRequestList ListRequests(const std::vector<std::string>& AFiles) {
  TRequestList R;
  for (const std::string& File : AFiles) {
    if (!IsFolder(File)) {
      R.Results.push_back(ResultFor(File));
      continue;
    }
    std::error_code Ec;
    const std::vector<std::string> Names = XmlFilesIn(File, Ec);
    if (Ec) {
      TCliResult Failed = ResultFor(File);
      SetError(Failed, ErrorKindId(TEEBErrorKind::ekCannotOpenFile),
               "Der Ordner „" + File + "“ kann nicht gelesen werden: " + Ec.message());
      R.Results.push_back(std::move(Failed));
      continue;
    }
    if (Names.empty()) R.EmptyFolders.push_back(File);
    for (const std::string& Name : Names) R.Results.push_back(ResultFor(JoinPath(File, Name)));
  }
  return R;
}

void ReadEach(std::vector<TCliResult>& AResults) {
  for (TCliResult& R : AResults) {
    if (!R.Ok()) continue;
    try {
      R.Request = ReadRequest(R.File);
    } catch (const Exception& E) {
      SetError(R, ErrorKindId(E.Kind()), E.what());
    } catch (const std::exception& E) {
      SetError(R, ErrorKindId(TEEBErrorKind::ekOther), E.what());
    }
  }
}

TBatchRegister OpenBatchRegister(const TAnswerArgs& AArgs) {
  TBatchRegister R;
  if (AArgs.NoRegister || !RegisterBuiltIn) return R;
  try {
    R.Register = OpenRegister(RegisterLocation(AArgs.Register));
  } catch (const Exception& E) {
    R.Error = WithHint(E);
  }
  return R;
}

void AnswerEach(std::vector<TCliResult>& AResults, const TAnswerArgs& AArgs, TDateTime AToday,
                TBatchRegister& ARegister) {
  if (!ARegister.Error.empty()) {
    for (TCliResult& R : AResults)
      if (R.Ok()) SetError(R, ErrorKindId(TEEBErrorKind::ekRegister), ARegister.Error);
    return;
  }
  ReadEach(AResults);
  MarkRepeats(AResults);
  TFolderNames Names;
  const std::string OutputDir = AArgs.Output.empty() ? AbsolutePath(AArgs.OutputDir) : std::string();
  for (TCliResult& R : AResults) {
    if (!R.Ok()) continue;
    R.XmlFile = AArgs.Output.empty()
                    ? JoinPath(JoinPath(OutputDir, UniqueName(AnswerFolderName(R.Request->Data), Names)),
                               std::string(MessageFileName))
                    : AbsolutePath(AArgs.Output);
  }
  for (TCliResult& R : AResults)
    if (R.Ok()) AnswerOne(R, AArgs, AToday, ARegister.Register.get());
}

}  // namespace eeb::cli

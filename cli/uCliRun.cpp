#include "cli/uCliRun.h"

#include <algorithm>
#include <memory>
#include <exception>
#include <filesystem>
#include <map>
#include <new>
#include <set>
#include <system_error>

#include "cli/uCliStream.h"
#include "eeb/uAnswerFolder.h"
#include "eeb/uEEBErrors.h"
#include "eeb/uEEBRun.h"
#include "eeb/uFileInput.h"
#include "eeb/uPath.h"
#include "eeb/uSystem.h"
#include "eeb/uText.h"
#include "eeb/uXJustiz.h"
#include "eeb/uAnswerRecord.h"
#include "eeb/uMailboxZip.h"

namespace eeb::cli {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view XmlExtension = ".xml";

// A court's message: an XML file, or a ZIP file of the mailbox with one inside.
bool IsXmlFileName(std::string_view AName) {
  return (AName.size() > XmlExtension.size() &&
          SameTextAscii(AName.substr(AName.size() - XmlExtension.size()), XmlExtension)) ||
         IsZipFileName(AName);
}

// The *.xml and *.zip entries of a folder that are not folders themselves, sorted by name; ARecursive: also those
// below it, by their paths relative to the folder.
std::vector<std::string> XmlFilesIn(const std::string& AFolder, bool ARecursive, std::error_code& AEc) {
  std::vector<std::string> Names;
  const fs::path Folder = NativePath(AFolder);
  const auto Take = [&](const fs::directory_entry& AEntry) {
    std::error_code Ignored;
    if (!IsXmlFileName(Utf8Path(AEntry.path().filename())) || AEntry.is_directory(Ignored)) return;
    Names.push_back(Utf8Path(ARecursive ? AEntry.path().lexically_relative(Folder) : AEntry.path().filename()));
  };
  if (ARecursive)
    for (fs::recursive_directory_iterator It(Folder, AEc), End; !AEc && It != End; It.increment(AEc)) Take(*It);
  else
    for (fs::directory_iterator It(Folder, AEc), End; !AEc && It != End; It.increment(AEc)) Take(*It);
  std::sort(Names.begin(), Names.end());
  return Names;
}

TCliResult ResultFor(const TListed& AListed) {
  TCliResult R;
  R.File = AListed.File;
  if (!AListed.ErrorText.empty()) {
    R.ErrorId = ErrorKindId(TEEBErrorKind::ekCannotOpenFile);
    R.ErrorText = AListed.ErrorText;
  }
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
class TRepeats {
public:
  explicit TRepeats(const std::vector<TListed>& AFiles) : FFiles(AFiles) {}
  // Marks AResult, the file at AIndex, as a repeat when an earlier file held its message.
  void Mark(TCliResult& AResult, std::size_t AIndex) {
    const std::string Id = TrimControl(AResult.Request->Data.OriginalOwnMessageID);
    if (Id.empty()) return;
    const auto [First, New] = FFirstFile.emplace(CourtMessageKey(Id), AIndex);
    if (New) return;
    AResult.SameMessageAs = FFiles[First->second].File;
    SetError(AResult, RepeatedMessageId, RepeatText(AResult.File, AResult.SameMessageAs, Id));
  }

private:
  const std::vector<TListed>& FFiles;
  // The first file of each message, by CourtMessageKey (the key of SameCourtMessage); an index, so that a
  // long batch keeps no second copy of its paths.
  std::map<std::string, std::size_t> FFirstFile;
};

// AText with every APath in it named as AName.
std::string Renamed(std::string AText, const std::string& APath, const std::string& AName) {
  if (APath == AName) return AText;
  for (std::size_t At = 0; (At = AText.find(APath, At)) != std::string::npos; At += AName.size())
    AText.replace(At, APath.size(), AName);
  return AText;
}

// The files a batch reads as streams ("-", FIFOs), each copied once, when first met.
class TStreams {
public:
  // What to read for the file at AIndex: the file, or its copy.
  const std::string& PathOf(const TListed& AFile, std::size_t AIndex) {
    if (!IsStream(AFile.File)) return AFile.File;
    auto& Copy = FCopies[AIndex];
    if (!Copy) Copy = std::make_unique<TStreamCopy>(AFile.File);
    return Copy->Path();
  }
  void Forget(std::size_t AIndex) { FCopies.erase(AIndex); }

private:
  std::map<std::size_t, std::unique_ptr<TStreamCopy>> FCopies;
};

// Reads the request of AResult from APath (AAnyMessage: also a message without eEB request); false when it
// cannot be read.
bool Read(TCliResult& AResult, const std::string& APath, bool AAnyMessage = false) {
  try {
    AResult.Request = AAnyMessage ? ReadMessage(APath) : ReadRequest(APath);
    return true;
  } catch (const std::bad_alloc&) {
    AResult.Request.reset();
    SetError(AResult, OutOfMemoryId, std::string(OutOfMemoryMessage));
  } catch (const Exception& E) {
    SetError(AResult, ErrorKindId(E.Kind()), Renamed(E.what(), APath, AResult.File));
  } catch (const std::exception& E) {
    SetError(AResult, ErrorKindId(TEEBErrorKind::ekOther), E.what());
  }
  return false;
}

// The path to read for the file at AIndex; "" with AResult's error when even its copy failed.
std::string PathToRead(TStreams& AStreams, const TListed& AFile, std::size_t AIndex, TCliResult& AResult) {
  try {
    return AStreams.PathOf(AFile, AIndex);
  } catch (const Exception& E) {
    SetError(AResult, ErrorKindId(E.Kind()), E.what());
  } catch (const std::bad_alloc&) {
    SetError(AResult, OutOfMemoryId, std::string(OutOfMemoryMessage));
  }
  return {};
}

std::optional<TFingerprint> FingerprintIfReadable(const std::string& AFile) {
  try {
    return FingerprintOfFile(AFile);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// How to answer when the register cannot be used.
constexpr std::string_view WithoutRegisterHint = " Ohne Antwortregister antworten Sie mit --no-register.";

std::string WithHint(const Exception& AError) {
  return AError.Kind() == TEEBErrorKind::ekRegister ? std::string(AError.what()) + std::string(WithoutRegisterHint)
                                                    : std::string(AError.what());
}

void AnswerOne(TCliResult& AResult, const TAnswerArgs& AArgs, TDateTime AToday, TRegister* ARegister) {
  TEEBOutput Output = OutputAt(AResult.XmlFile);
  // Below --output-dir the answer's folder is named by the program: a link planted there is refused.
  if (AArgs.Output.empty()) {
    Output.OwnFolder = FolderPart(AResult.XmlFile);
    Output.OwnFolder.pop_back();
  }
  // The register keeps where the answer went, not the private file it was made in.
  if (AArgs.ToStandardOutput) {
    Output.RecordedXmlFile = std::string(StandardStreamName);
    Output.RecordedPdfFile = AArgs.PdfFile.empty() ? std::string() : AbsolutePath(AArgs.PdfFile);
  }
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
  const TEEBRun Run = NewRun();
  try {
    const TEEBRecording Recording{ARegister, FrontEndCommandLine, Check.Answered ? Check.Answered->Id : 0};
    const std::vector<TEEBQuestionKind> Approved(AArgs.Allowed.begin(), AArgs.Allowed.end());
    AResult.Created = CreateAnswer(*AResult.Request, AArgs.Decision, Output, Run, Recording, Approved);
    AResult.Run = Run;
    if (AResult.Created.ReportState == TEEBFileState::fsNotWritten)
      SetError(AResult, ErrorKindId(TEEBErrorKind::ekAnswerWithoutReport), AResult.Created.ReportProblem);
  } catch (const std::bad_alloc&) {
    SetError(AResult, OutOfMemoryId, std::string(OutOfMemoryMessage));
  } catch (const EEEBPartlyCreated& E) {
    SetError(AResult, ErrorKindId(E.Kind()), E.what());
    AResult.Created = E.Done;  // what the failed answer had changed
  } catch (const Exception& E) {
    SetError(AResult, ErrorKindId(E.Kind()), WithHint(E));
  } catch (const std::exception& E) {
    SetError(AResult, ErrorKindId(TEEBErrorKind::ekOther), E.what());
  }
}

}  // namespace

TRequestList ListRequests(const std::vector<std::string>& AFiles, bool ARecursive) {
  TRequestList R;
  for (const std::string& File : AFiles) {
    if (!IsFolder(File)) {
      R.Files.push_back({File, ""});
      continue;
    }
    std::error_code Ec;
    const std::vector<std::string> Names = XmlFilesIn(File, ARecursive, Ec);
    if (Ec) {
      R.Files.push_back({File, "Der Ordner „" + File + "“ kann nicht gelesen werden: " + Ec.message()});
      continue;
    }
    if (Names.empty()) R.EmptyFolders.push_back(File);
    for (const std::string& Name : Names) R.Files.push_back({JoinPath(File, Name), ""});
  }
  return R;
}

std::size_t ShowEach(const std::vector<TListed>& AFiles, TRegister* ARegister, const TOnResult& AOnResult,
                     const TStopAsked& AStop) {
  TStreams Streams;
  std::size_t Done = 0;
  for (; Done < AFiles.size() && !AStop(); ++Done) {
    TCliResult R = ResultFor(AFiles[Done]);
    if (R.Ok()) {
      const std::string Path = PathToRead(Streams, AFiles[Done], Done, R);
      if (R.Ok()) Read(R, Path, true);
    }
    if (R.Request) R.Request->Path = R.File;  // shown as given
    Streams.Forget(Done);
    if (R.Ok() && ARegister) {
      try {
        std::vector<TRegisterRow> Rows = ARegister->Find(R.Request->Data.OriginalOwnMessageID);
        if (!Rows.empty()) R.Answered = std::move(Rows.front());
      } catch (const ERegisterError&) {
        // show reads the court's file; a register that fails here fails the answer, where it matters
      }
    }
    AOnResult(R);
  }
  return Done;
}

std::unique_ptr<TRegister> OpenRegisterToShow(const std::string& AOption) {
  if (!RegisterBuiltIn) return nullptr;
  try {
    return OpenRegister(RegisterLocation(AOption));
  } catch (const Exception&) {
    return nullptr;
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

std::size_t AnswerEach(const std::vector<TListed>& AFiles, const TAnswerArgs& AArgs, TDateTime AToday,
                       TBatchRegister& ARegister, const TOnResult& AOnResult, const TStopAsked& AStop) {
  TStreams Streams;
  std::vector<std::optional<TFingerprint>> Before;
  Before.reserve(AFiles.size());
  for (std::size_t I = 0; I < AFiles.size(); ++I) {
    if (AStop()) return 0;
    // A stream's copy is this batch's own: nothing else writes it.
    Before.push_back(AFiles[I].ErrorText.empty() && !IsStream(AFiles[I].File) ? FingerprintIfReadable(AFiles[I].File)
                                                                              : std::nullopt);
  }
  TRepeats Repeats(AFiles);
  TFolderNames Names;
  const std::string OutputDir = AArgs.Output.empty() ? AbsolutePath(AArgs.OutputDir) : std::string();
  std::size_t Done = 0;
  for (; Done < AFiles.size() && !AStop(); ++Done) {
    TCliResult R = ResultFor(AFiles[Done]);
    const std::string Path = R.Ok() ? PathToRead(Streams, AFiles[Done], Done, R) : std::string();
    const bool Changed = [&] {
      if (!R.Ok() || !Before[Done]) return false;
      if (Read(R, Path)) return R.Request->Fingerprint != *Before[Done];
      return FingerprintIfReadable(R.File) != Before[Done];  // an answer of this batch now stands there
    }();
    if (Changed) {
      R.ErrorId.clear();
      R.Request.reset();
      SetError(R, ErrorKindId(TEEBErrorKind::ekRequestChanged), std::string(RequestChangedMessage));
    }
    if (R.Ok() && !ARegister.Error.empty()) SetError(R, ErrorKindId(TEEBErrorKind::ekRegister), ARegister.Error);
    if (R.Ok() && !R.Request) Read(R, Path);
    if (R.Ok()) Repeats.Mark(R, Done);
    // A stream is read through a copy that is gone after the batch: the register names the stream.
    if (R.Ok() && IsStream(AFiles[Done].File))
      R.Request->RecordedPath =
          AFiles[Done].File == StandardStreamName ? AFiles[Done].File : AbsolutePath(AFiles[Done].File);
    if (R.Ok()) {
      R.XmlFile = AArgs.Output.empty()
                      ? JoinPath(JoinPath(OutputDir, UniqueName(AnswerFolderName(R.Request->Data), Names)),
                                 std::string(MessageFileName))
                      : AbsolutePath(AArgs.Output);
      AnswerOne(R, AArgs, AToday, ARegister.Register.get());
    }
    Streams.Forget(Done);
    AOnResult(R);
  }
  return Done;
}

}  // namespace eeb::cli

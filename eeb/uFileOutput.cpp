/*
 * Replaces a file as a whole by staging the bytes beside the target and renaming them into place,
 * and supplies the parts of this that don't depend on the system: names for temporary and lock
 * files, German error texts and a table of temporary files in progress. WriteFileCreatingFolders
 * makes the missing folders, then WriteFileReplacing stages, writes, renames and syncs. The table
 * is shared by the whole process, so that a signal handler can delete what an interrupted write
 * would leave behind.
 */
#include "eeb/uFileOutput.h"

#include <atomic>
#include <cerrno>
#include <cstring>

#include "eeb/uPath.h"
#include "eeb/uSystem.h"

namespace eeb {

namespace {

// The German cause of a refusal and what the user can do about it.
struct TFaultText {
  int Errno;
  std::string_view Reason, Advice;
};

constexpr std::string_view CheckPlace = "Bitte prüfen Sie den Ort und versuchen Sie es noch einmal.";
constexpr std::string_view OtherPlace = "Bitte wählen Sie einen anderen Ort.";
constexpr std::string_view CheckPath = "Bitte prüfen Sie den Pfad.";

constexpr TFaultText FaultTexts[] = {
    {EACCES, "Zugriff verweigert", "Bitte wählen Sie einen Ordner, in dem Sie Dateien speichern dürfen."},
    {EPERM, "Zugriff verweigert", "Bitte wählen Sie einen Ordner, in dem Sie Dateien speichern dürfen."},
    {ENOSPC, "Der Datenträger ist voll", "Bitte schaffen Sie Platz oder wählen Sie einen anderen Ort."},
#ifdef EDQUOT  // Windows has no quota error of its own
    {EDQUOT, "Ihr Speicherkontingent ist erschöpft", "Bitte schaffen Sie Platz oder wählen Sie einen anderen Ort."},
#endif
    {EFBIG, "Die Datei wäre größer, als hier erlaubt ist", OtherPlace},
    {EROFS, "Der Datenträger ist schreibgeschützt", OtherPlace},
    {ENOENT, "Der Ordner existiert nicht", CheckPath},
    {ENOTDIR, "Ein Teil des Pfads ist eine Datei, kein Ordner", CheckPath},
    {EISDIR, "Dort liegt ein Ordner", "Bitte wählen Sie einen anderen Namen."},
    {ENAMETOOLONG, "Der Pfad ist zu lang", "Bitte wählen Sie einen kürzeren Pfad."},
    {EIO, "Der Datenträger meldet einen Ein-/Ausgabefehler", CheckPlace},
    {EINVAL, "Der Name ist hier nicht erlaubt", "Bitte wählen Sie einen anderen Namen."},
    {EBUSY, "Die Datei ist in einem anderen Programm geöffnet",
     "Bitte schließen Sie sie dort und versuchen Sie es noch einmal."},
};

std::string_view ActionText(TFileAction AAction) {
  switch (AAction) {
    case TFileAction::faCreate: return " konnte nicht angelegt werden";
    case TFileAction::faWrite: return " konnte nicht geschrieben werden";
    case TFileAction::faReplace: return " konnte nicht ersetzt werden";
  }
  // Reached only by a value outside the enumeration.
  return " konnte nicht angelegt werden";
}

constexpr std::string_view TemporaryPrefix = ".tandor_eeb-";
constexpr std::string_view LockPrefix = ".tandor_eeb-lock-";
constexpr std::string_view NameChars = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr std::string_view HexDigits = "0123456789abcdef";
constexpr std::size_t LockHashDigits = 16;

// True for an empty text as well, so IsLeftoverName checks the length first.
bool AllOf(std::string_view AText, std::string_view AChars) {
  return AText.find_first_not_of(AChars) == std::string_view::npos;
}

}  // namespace

std::string TemporaryFileName(const unsigned char (&ARandom)[TemporaryNameRandomChars]) {
  std::string R(TemporaryPrefix);
  // The remainder maps each byte to one of 62 characters: 200 % 62 is 14, which gives 'e'.
  for (const unsigned char B : ARandom) R += NameChars[B % NameChars.size()];
  return R;
}

std::string LockFileName(std::string_view AKey) {
  // FNV-1a over the key as a system that ignores case compares names; a collision only makes two
  // answers wait for each other.
  constexpr std::uint64_t Offset = 14695981039346656037ULL, Prime = 1099511628211ULL;
  std::uint64_t H = Offset;
  for (char C : AKey) {
    // Only ASCII letters are folded; the bytes of an umlaut enter the hash as they are.
    if (C >= 'A' && C <= 'Z') C = static_cast<char>(C - 'A' + 'a');
    H = (H ^ static_cast<unsigned char>(C)) * Prime;
  }
  std::string R(LockPrefix);
  // Highest digit first and with leading zeros, so the hash fills exactly the 16 digits that
  // IsLeftoverName expects.
  for (int Shift = 60; Shift >= 0; Shift -= 4) R += HexDigits[(H >> Shift) & 0xF];
  return R;
}

// Folder cleanup deletes by this answer, so the prefix alone is not enough: length and characters
// must match what TemporaryFileName and LockFileName produce.
bool IsLeftoverName(std::string_view AName) {
  // Tested first because a lock name also starts with TemporaryPrefix, and its "lock-" would then
  // fail as random characters.
  if (AName.starts_with(LockPrefix)) {
    const std::string_view Hash = AName.substr(LockPrefix.size());
    return Hash.size() == LockHashDigits && AllOf(Hash, HexDigits);
  }
  if (!AName.starts_with(TemporaryPrefix)) return false;
  const std::string_view Random = AName.substr(TemporaryPrefix.size());
  return Random.size() == TemporaryNameRandomChars && AllOf(Random, NameChars);
}

namespace {

// The German sentences alone, without the system's text.
std::string FileErrorSentences(TFileAction AAction, const std::string& AFileName, const TFileFault& AFault) {
  // A reason given by the caller wins over the table's. An error number the table lacks adds no
  // reason and keeps the general advice.
  std::string_view Reason = AFault.Reason, Advice = CheckPlace;
  for (const TFaultText& T : FaultTexts)
    if (T.Errno == AFault.Errno) {
      if (Reason.empty()) Reason = T.Reason;
      Advice = T.Advice;
    }
  std::string R = "Die Datei " + AFileName + std::string(ActionText(AAction));
  if (!Reason.empty()) R.append(": ").append(Reason);
  // A reason may already end with a full stop; a second one is avoided.
  if (R.back() != '.') R += '.';
  return R.append(" ").append(Advice);
}

constexpr std::string_view SystemTextOpen = " (", SystemTextClose = ")";

}  // namespace

std::string FileErrorText(TFileAction AAction, const std::string& AFileName, const TFileFault& AFault) {
  std::string R = FileErrorSentences(AAction, AFileName, AFault);
  if (!AFault.SystemText.empty()) R.append(SystemTextOpen).append(AFault.SystemText).append(SystemTextClose);
  return R;
}

void ThrowFileError(TFileAction AAction, const std::string& AFileName, const TFileFault& AFault, TEEBErrorKind AKind) {
  // The system's text travels apart from the German sentences, along with the brackets that
  // FileErrorText would put around it.
  throw Exception(AKind, FileErrorSentences(AAction, AFileName, AFault), AFault.SystemText, SystemTextOpen,
                  SystemTextClose);
}

void ThrowNotRegularFile(const std::string& APath) {
  throw EEEBServiceError(APath + " ist keine gewöhnliche Datei. Es wurde nichts gespeichert.",
                         TEEBErrorKind::ekNotRegularFile);
}

namespace {

// A slot per temporary file: Free, then Filling while it is written, then Set.
enum TSlotState : int { ssFree, ssFilling, ssSet };
constexpr int TemporarySlots = 32;
constexpr std::size_t SlotPathBytes = 4096;
// Fixed storage with the path copied in, so a signal handler can read it without allocating or
// taking a lock.
struct TTemporarySlot {
  std::atomic<int> State{ssFree};
  std::intptr_t Handle = -1;
  char Path[SlotPathBytes] = {};
};
TTemporarySlot TemporaryFiles[TemporarySlots];

}  // namespace

// Returns the slot to hand to UnregisterTemporaryFile, or -1 when the path with its closing zero
// doesn't fit or all slots are taken. The write can go on without a slot; ForEachTemporaryFile
// just won't visit that file.
int RegisterTemporaryFile(std::intptr_t AHandle, std::string_view APath) noexcept {
  if (APath.size() >= SlotPathBytes) return -1;
  for (int I = 0; I < TemporarySlots; ++I) {
    // Set anew for each slot, because a failed exchange overwrites it with the state it found.
    int Free = ssFree;
    // The exchange claims the slot in one step, so two threads can't fill the same one.
    if (!TemporaryFiles[I].State.compare_exchange_strong(Free, ssFilling)) continue;
    TemporaryFiles[I].Handle = AHandle;
    std::memcpy(TemporaryFiles[I].Path, APath.data(), APath.size());
    TemporaryFiles[I].Path[APath.size()] = '\0';
    // Stored last: whoever reads ssSet finds the handle and the path complete.
    TemporaryFiles[I].State.store(ssSet);
    return I;
  }
  return -1;
}

// Accepts -1, so the result of a failed registration can be passed on unchecked.
void UnregisterTemporaryFile(int ASlot) noexcept {
  if (ASlot < 0) return;
  TemporaryFiles[ASlot].State.store(ssFilling);
  TemporaryFiles[ASlot].State.store(ssFree);
}

// Skips slots still being filled. The action may run inside a signal handler, so it must keep to
// calls allowed there, and it must not throw out of this noexcept function.
void ForEachTemporaryFile(void (*AAction)(std::intptr_t AHandle, const char* APath)) noexcept {
  for (TTemporarySlot& Slot : TemporaryFiles)
    if (Slot.State.load() == ssSet) AAction(Slot.Handle, Slot.Path);
}

// Returns the folders it made, outermost first, so that a caller can take them back. A bare name
// such as "antwort.xml" is refused.
std::vector<std::string> CreateFolderOf(const std::string& AFileName) {
  const std::string Folder = FolderPart(AFileName);
  if (Folder.empty())
    throw Exception("Für die Datei " + AFileName +
                    " ist kein Ordner angegeben. Bitte geben Sie den Pfad mit ihrem Ordner an. (Unable to create "
                    "directory)");
  return CreateFolders(Folder, AFileName);
}

// The folder must exist already. Until PutInPlace succeeds, an exception leaves the earlier file
// untouched, and the staged file's destructor removes the temporary one.
void WriteFileReplacing(const std::string& AFileName, std::string_view ABytes) {
  const TFolder Folder(FolderPart(AFileName), AFileName);
  const std::string Name(FileNamePart(AFileName));
  const TEntryKind Kind = Folder.KindOf(Name);
  // A link counts as neither None nor File, so it is refused rather than replaced by the rename.
  if (Kind != TEntryKind::None && Kind != TEntryKind::File) ThrowNotRegularFile(AFileName);
  // Declared after Folder so that it is destroyed first: its destructor still needs the folder's
  // handle.
  TStagedFile Staged(Folder, Name);
  Staged.Write(ABytes);
  Staged.PutInPlace();
  // Makes the rename itself durable. If this throws, the new file is already in place.
  Folder.Sync(AFileName);
}

void WriteFileCreatingFolders(const std::string& AFileName, std::string_view ABytes) {
  // Outside the try block because CreateFolders removes its own folders when it fails halfway.
  const std::vector<std::string> Created = CreateFolderOf(AFileName);
  try {
    WriteFileReplacing(AFileName, ABytes);
  } catch (...) {
    // Innermost first, since only an empty folder can be removed: of "a" and "a/b", "a/b" goes
    // first. A folder that has gained other content meanwhile stays.
    for (auto It = Created.rbegin(); It != Created.rend(); ++It) RemoveEmptyFolder(*It);
    throw;
  }
}

}  // namespace eeb

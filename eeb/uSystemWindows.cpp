#include "eeb/uSystem.h"

#include <windows.h>
#include <bcrypt.h>

#include <fcntl.h>
#include <io.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

#include "eeb/uEEBErrors.h"
#include "eeb/uFileInput.h"
#include "eeb/uFileOutput.h"
#include "eeb/uPath.h"
#include "eeb/uText.h"

namespace eeb {

const std::string_view PathSeparators = "/\\";

namespace {

// Windows quietly drops a trailing space or dot from a name, so such a path would reach another file.
constexpr DWORD NameEndsInSpaceOrDot = ERROR_INVALID_NAME;
// A replace refused because another program holds the target open.
constexpr DWORD HeldOpenElsewhere = ERROR_SHARING_VIOLATION;
// The causes behind "path not found" and "access denied" that Linux names apart.
constexpr DWORD FolderPartIsFile = ERROR_DIRECTORY;
// Serves as an internal marker: ReplaceRefusal returns it for a folder target and ReasonText turns
// it into the EISDIR text.
constexpr DWORD TargetIsFolder = ERROR_CANNOT_MAKE;

constexpr std::string_view HeldOpenText =
    "Die Datei ist in einem anderen Programm geöffnet. Bitte schließen Sie sie dort und versuchen Sie es noch "
    "einmal.";
constexpr std::string_view BadNameText =
    "Windows erlaubt keine Datei- oder Ordnernamen, die mit einem Leerzeichen oder einem Punkt enden.";

// Paths from this length on get the "\\?\" form, which knows no length limit of 260 characters (a
// folder may take only 248, leaving room for a file name of 12).
constexpr std::size_t ShortPathLimit = 248;
constexpr std::wstring_view ExtendedPrefix = L"\\\\?\\";
constexpr std::wstring_view ExtendedUncPrefix = L"\\\\?\\UNC\\";

// Calls the conversion twice, first for the length and then to fill the string. Empty input
// returns early because the system call treats a length of 0 as an error.
std::wstring Wide(std::string_view AUtf8) {
  if (AUtf8.empty()) return {};
  const int Size = static_cast<int>(AUtf8.size());
  const int N = ::MultiByteToWideChar(CP_UTF8, 0, AUtf8.data(), Size, nullptr, 0);
  std::wstring R(static_cast<std::size_t>(N), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, AUtf8.data(), Size, R.data(), N);
  return R;
}

// The reverse of Wide, with the same two calls and the same early return for empty input.
std::string Utf8(std::wstring_view AWide) {
  if (AWide.empty()) return {};
  const int Size = static_cast<int>(AWide.size());
  const int N = ::WideCharToMultiByte(CP_UTF8, 0, AWide.data(), Size, nullptr, 0, nullptr, nullptr);
  std::string R(static_cast<std::size_t>(N), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, AWide.data(), Size, R.data(), N, nullptr, nullptr);
  return R;
}

bool IsSeparator(wchar_t C) { return C == L'/' || C == L'\\'; }

// A name (not "." or "..") that ends in a space or a dot, anywhere in the path.
bool HasNameEndingInSpaceOrDot(std::wstring_view APath) {
  if (APath.starts_with(ExtendedPrefix)) APath.remove_prefix(ExtendedPrefix.size());
  std::size_t Start = 0;
  for (std::size_t I = 0; I <= APath.size(); ++I) {
    if (I < APath.size() && !IsSeparator(APath[I])) continue;
    const std::wstring_view Name = APath.substr(Start, I - Start);
    if (!Name.empty() && Name != L"." && Name != L".." && (Name.back() == L' ' || Name.back() == L'.')) return true;
    Start = I + 1;
  }
  return false;
}

// The path as the wide file functions take it, or an error code for a name Windows would change.
struct TWin32Path {
  std::wstring Path;
  DWORD Error = ERROR_SUCCESS;
};

TWin32Path Win32Path(const std::string& AUtf8) {
  TWin32Path R;
  R.Path = Wide(AUtf8);
  // Windows takes a path in this form literally, so it passes unchanged, without the name check
  // and with its slashes left as they are.
  if (R.Path.starts_with(ExtendedPrefix)) return R;
  if (HasNameEndingInSpaceOrDot(R.Path)) {
    R.Error = NameEndsInSpaceOrDot;
    return R;
  }
  for (wchar_t& C : R.Path)
    if (C == L'/') C = L'\\';
  // A short relative path may still be long once the current folder is put before it.
  const DWORD Needed = ::GetFullPathNameW(R.Path.c_str(), 0, nullptr, nullptr);
  // The path could not be expanded; it goes back as it is, and the file call that uses it reports
  // the error.
  if (Needed == 0) return R;
  std::wstring Full(Needed, L'\0');
  // The first call counts the terminating null and the second does not, so this resize also cuts
  // the null off.
  Full.resize(::GetFullPathNameW(R.Path.c_str(), Needed, Full.data(), nullptr));
  // A short path keeps the form the caller gave, relative or not; Full served only to measure it.
  if (Full.size() < ShortPathLimit) return R;
  // A share needs its two leading backslashes replaced: "\\server\share\x" becomes
  // "\\?\UNC\server\share\x", while "C:\x" merely gets "\\?\" in front.
  if (Full.starts_with(L"\\\\"))
    R.Path = std::wstring(ExtendedUncPrefix) + Full.substr(2);
  else
    R.Path = std::wstring(ExtendedPrefix) + Full;
  return R;
}

// The system's own words for an error, without a trailing full stop.
std::string SystemText(DWORD AError) {
  wchar_t* Buffer = nullptr;
  const DWORD N =
      ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, AError, 0, reinterpret_cast<wchar_t*>(&Buffer), 0, nullptr);
  std::wstring Text(Buffer ? std::wstring_view(Buffer, N) : std::wstring_view());
  ::LocalFree(Buffer);
  while (!Text.empty() && (Text.back() == L'\r' || Text.back() == L'\n' || Text.back() == L' ' || Text.back() == L'.'))
    Text.pop_back();
  return Text.empty() ? "Windows error " + std::to_string(AError) : Utf8(Text);
}

// The reason as the Linux build states it where the cause is the same, so both read alike; German where
// the user must act on something only Windows has.
std::string ReasonText(DWORD AError) {
  switch (AError) {
    case HeldOpenElsewhere:
    case ERROR_LOCK_VIOLATION: return std::string(HeldOpenText);
    case NameEndsInSpaceOrDot: return std::string(BadNameText);
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return std::strerror(ENOENT);
    case FolderPartIsFile: return std::strerror(ENOTDIR);
    case TargetIsFolder: return std::strerror(EISDIR);
    case ERROR_ACCESS_DENIED: return std::strerror(EACCES);
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return std::strerror(ENOSPC);
    case ERROR_FILENAME_EXCED_RANGE: return std::strerror(ENAMETOOLONG);
    default: break;
  }
  return SystemText(AError);
}

[[noreturn]] void ThrowReadError(std::string_view AStart, const std::string& APath, DWORD AError, TEEBErrorKind AKind) {
  throw Exception(AKind, std::string(AStart) + "\"" + APath + "\".", ReasonText(AError), " ");
}

// A refusal as the Linux build states it where the cause is the same; a held file and a name Windows
// would change are told in German, the way to go on with them.
TFileFault FaultOf(DWORD AError) {
  int Errno = 0;
  switch (AError) {
    case HeldOpenElsewhere:
    case ERROR_LOCK_VIOLATION: return {EBUSY, SystemText(AError), {}};
    case NameEndsInSpaceOrDot: return {EINVAL, {}, std::string(BadNameText)};
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: Errno = ENOENT; break;
    case FolderPartIsFile: Errno = ENOTDIR; break;
    case TargetIsFolder: Errno = EISDIR; break;
    case ERROR_ACCESS_DENIED: Errno = EACCES; break;
    case ERROR_WRITE_PROTECT: Errno = EROFS; break;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: Errno = ENOSPC; break;
    case ERROR_FILENAME_EXCED_RANGE: Errno = ENAMETOOLONG; break;
    default: return {0, SystemText(AError), {}};
  }
  return {Errno, std::strerror(Errno), {}};
}

[[noreturn]] void Fail(TFileAction AAction, const std::string& AFileName, DWORD AError) {
  ThrowFileError(AAction, AFileName, FaultOf(AError));
}

// Opened only to ask about the file: no access right, so no other program's sharing mode stands in the way.
HANDLE OpenForQuery(const std::wstring& APath) {
  // FILE_FLAG_BACKUP_SEMANTICS is what allows a folder to be opened; without it KindOf could not
  // recognise one.
  return ::CreateFileW(APath.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// Owns one handle and closes it on leaving the scope. It must not be copied, as both copies would
// close the same handle.
struct THandle {
  HANDLE H = INVALID_HANDLE_VALUE;
  ~THandle() {
    if (H != INVALID_HANDLE_VALUE) ::CloseHandle(H);
  }
  // Reports whether closing worked, which the destructor cannot do. Resetting H keeps the
  // destructor from closing it a second time; call it only while H is valid.
  bool Close() {
    const BOOL R = ::CloseHandle(H);
    H = INVALID_HANDLE_VALUE;
    return R != 0;
  }
};

}  // namespace

// Converts to wide characters first, because a path built from a narrow string would be read in
// the system's code page rather than as UTF-8.
std::filesystem::path NativePath(const std::string& AUtf8) { return std::filesystem::path(Wide(AUtf8)); }

std::string Utf8Path(const std::filesystem::path& APath) { return Utf8(APath.native()); }

TPathKind KindOf(const std::string& APath) {
  TWin32Path P = Win32Path(APath);
  if (P.Error != ERROR_SUCCESS) return TPathKind::None;
  // A folder named with a trailing separator is that folder (a drive's root keeps its own); a file is not.
  const std::size_t Length = P.Path.size();
  while (P.Path.size() > 1 && IsSeparator(P.Path.back()) && P.Path[P.Path.size() - 2] != L':') P.Path.pop_back();
  const bool Trailing = P.Path.size() != Length;
  THandle File{OpenForQuery(P.Path)};
  if (File.H == INVALID_HANDLE_VALUE) return TPathKind::None;
  BY_HANDLE_FILE_INFORMATION Info;
  if (::GetFileType(File.H) != FILE_TYPE_DISK || !::GetFileInformationByHandle(File.H, &Info)) return TPathKind::Other;
  if (Info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return TPathKind::Folder;
  return Trailing ? TPathKind::None : TPathKind::File;
}

TEntryKind EntryKindOf(const std::string& APath) {
  const TWin32Path P = Win32Path(APath);
  if (P.Error != ERROR_SUCCESS) return TEntryKind::None;
  const DWORD Attributes = ::GetFileAttributesW(P.Path.c_str());
  if (Attributes == INVALID_FILE_ATTRIBUTES) return TEntryKind::None;
  if (Attributes & FILE_ATTRIBUTE_REPARSE_POINT) return TEntryKind::Link;  // a symbolic link or a junction
  switch (KindOf(APath)) {
    case TPathKind::None: return TEntryKind::None;
    case TPathKind::File: return TEntryKind::File;
    case TPathKind::Folder: return TEntryKind::Folder;
    case TPathKind::Other: break;
  }
  return TEntryKind::Other;
}

TReadHandle::TReadHandle(const std::string& APath)
    : FPath(APath), FHandle(reinterpret_cast<std::intptr_t>(INVALID_HANDLE_VALUE)) {
  const TWin32Path P = Win32Path(APath);
  if (P.Error != ERROR_SUCCESS) ThrowReadError(CannotOpenFileMessage, APath, P.Error, TEEBErrorKind::ekCannotOpenFile);
  const HANDLE H = ::CreateFileW(P.Path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (H == INVALID_HANDLE_VALUE)
    ThrowReadError(CannotOpenFileMessage, APath, ::GetLastError(), TEEBErrorKind::ekCannotOpenFile);
  FHandle = reinterpret_cast<std::intptr_t>(H);
}

TReadHandle::~TReadHandle() { ::CloseHandle(reinterpret_cast<HANDLE>(FHandle)); }

// Gives 0 when the size is unknown or the file is empty, so 0 does not prove that there is nothing
// to read. The file may also grow or shrink before it is read.
std::size_t TReadHandle::SizeHint() const {
  LARGE_INTEGER Size;
  return ::GetFileSizeEx(reinterpret_cast<HANDLE>(FHandle), &Size) && Size.QuadPart > 0
             ? static_cast<std::size_t>(Size.QuadPart)
             : 0;
}

std::size_t TReadHandle::Read(char* ABuffer, std::size_t ACount) {
  constexpr std::size_t LargestRead = std::size_t(1) << 30;  // ReadFile counts in a DWORD
  DWORD Got = 0;
  if (!::ReadFile(reinterpret_cast<HANDLE>(FHandle), ABuffer, static_cast<DWORD>(std::min(ACount, LargestRead)), &Got,
                  nullptr))
    ThrowReadError(CannotReadFileMessage, FPath, ::GetLastError(), TEEBErrorKind::ekCannotReadFile);
  return Got;
}

namespace {

constexpr std::int64_t TicksPerSecond = 10'000'000;  // FILETIME counts 100 ns
constexpr std::int64_t NsPerTick = 100;
// 134,774 days of 86,400 seconds.
constexpr std::int64_t SecondsFrom1601To1970 = 11'644'473'600;
constexpr int FirstSystemTimeYear = 1601;

std::int64_t Ticks(const FILETIME& T) {
  return static_cast<std::int64_t>((static_cast<std::uint64_t>(T.dwHighDateTime) << 32) | T.dwLowDateTime);
}

constexpr int TempNameTries = 100;

// Why a file could not be created in AFolder: "path not found" may mean that a part of it is a file.
DWORD CreateRefusal(const std::string& AFolder, DWORD AError) {
  // Walks up from AFolder, dropping the last character of each step as its separator. For
  // "C:\a.txt\sub\" it asks about "C:\a.txt\sub", then "C:\a.txt"; if that is a file, the answer
  // is FolderPartIsFile.
  if (AError != ERROR_PATH_NOT_FOUND) return AError;
  for (std::string Folder = AFolder; !Folder.empty(); Folder = FolderPart(Folder.substr(0, Folder.size() - 1)))
    if (KindOf(Folder.substr(0, Folder.size() - 1)) == TPathKind::File) return FolderPartIsFile;
  return AError;
}

// Why a replace was refused with "access denied": the target may be a folder, or held open by a program
// that lets nobody delete it while it reads (a PDF viewer does that).
DWORD ReplaceRefusal(const std::wstring& ATarget, DWORD AError) {
  if (AError != ERROR_ACCESS_DENIED) return AError;
  THandle Query{OpenForQuery(ATarget)};
  BY_HANDLE_FILE_INFORMATION Info;
  if (Query.H != INVALID_HANDLE_VALUE && ::GetFileInformationByHandle(Query.H, &Info) &&
      (Info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
    return TargetIsFolder;
  // Asks for the right to delete without deleting anything. A sharing violation here shows that
  // another program has the file open without allowing deletion.
  THandle Deleting{::CreateFileW(ATarget.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, 0, nullptr)};
  if (Deleting.H == INVALID_HANDLE_VALUE && ::GetLastError() == ERROR_SHARING_VIOLATION) return HeldOpenElsewhere;
  return AError;
}

std::wstring Win32PathOrFail(TFileAction AAction, const std::string& APath, const std::string& AFileName) {
  const TWin32Path P = Win32Path(APath);
  if (P.Error != ERROR_SUCCESS) Fail(AAction, AFileName, P.Error);
  return P.Path;
}

// ---- Temporary files removed on Ctrl+C and when the console closes

// The handler marks each temporary file for deletion through its open handle, which Windows does once
// the process ends and closes it.
BOOL WINAPI RemoveOnControl(DWORD) {
  RemoveTemporaryFilesNow();
  return FALSE;  // the next handler, or Windows, ends the process as before
}

int RegisterTemporary(HANDLE AFile) {
  static std::once_flag Once;
  std::call_once(Once, [] { ::SetConsoleCtrlHandler(RemoveOnControl, TRUE); });
  return RegisterTemporaryFile(reinterpret_cast<std::intptr_t>(AFile), {});
}

bool MarkForDeletion(HANDLE AFile) {
  FILE_DISPOSITION_INFO Delete{TRUE};
  return ::SetFileInformationByHandle(AFile, FileDispositionInfo, &Delete, sizeof Delete) != 0;
}

// ---- Locks

constexpr int LockPollMs = 10;

std::optional<TLock> LockAt(const std::string& AFolder, const std::string& AName, int AWaitMs) {
  const TWin32Path P = Win32Path(AFolder + AName);
  if (P.Error != ERROR_SUCCESS) return TLock(-1, {});
  const ULONGLONG Deadline = ::GetTickCount64() + static_cast<ULONGLONG>(AWaitMs);
  for (;;) {
    // Removed by Windows once the last process that has it open closes it: nothing is left behind.
    const HANDLE H = ::CreateFileW(P.Path.c_str(), GENERIC_READ | GENERIC_WRITE,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                                   FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (H != INVALID_HANDLE_VALUE) {
      OVERLAPPED At{};
      if (::LockFileEx(H, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &At))
        return TLock(reinterpret_cast<std::intptr_t>(H), {});
      const DWORD Error = ::GetLastError();
      ::CloseHandle(H);
      if (Error != ERROR_LOCK_VIOLATION && Error != ERROR_IO_PENDING) return TLock(-1, {});  // no locks there
    } else if (::GetLastError() != ERROR_ACCESS_DENIED ||
               ::GetFileAttributesW(P.Path.c_str()) == INVALID_FILE_ATTRIBUTES) {
      return TLock(-1, {});  // no lock can be made there; writing will say why
    }
    // held, or being removed by the last holder
    if (::GetTickCount64() >= Deadline) return std::nullopt;
    ::Sleep(LockPollMs);
  }
}

}  // namespace

std::vector<std::string> CreateFolders(const std::string& AFolder, const std::string& AFileName) {
  TWin32Path P = Win32Path(AFolder);
  if (P.Error != ERROR_SUCCESS) Fail(TFileAction::faCreate, AFileName, P.Error);
  while (!P.Path.empty() && IsSeparator(P.Path.back())) P.Path.pop_back();
  // Each missing parent first. The drive, a server's share and the "\\?\" prefix cannot be created and
  // fail harmlessly: a failure counts only when no folder after it exists or is made.
  std::vector<std::string> Created;
  DWORD Failure = ERROR_SUCCESS;
  for (std::size_t I = 1; I <= P.Path.size(); ++I) {
    if (I < P.Path.size() && !IsSeparator(P.Path[I])) continue;
    const std::wstring Part = P.Path.substr(0, I);
    if (::CreateDirectoryW(Part.c_str(), nullptr)) {
      Created.push_back(Utf8(Part));
      Failure = ERROR_SUCCESS;
      continue;
    }
    const DWORD Error = ::GetLastError();
    if (Error == ERROR_ALREADY_EXISTS)
      Failure = ERROR_SUCCESS;
    else if (Failure == ERROR_SUCCESS)
      Failure = Error;
  }
  if (Failure == ERROR_SUCCESS) return Created;
  for (auto It = Created.rbegin(); It != Created.rend(); ++It) RemoveEmptyFolder(*It);
  Fail(TFileAction::faCreate, AFileName, CreateRefusal(AFolder, Failure));
}

// Failures are ignored, and Windows refuses to remove a folder that still has contents, so calling
// it for a folder since filled does no harm.
void RemoveEmptyFolder(const std::string& AFolder) {
  const TWin32Path P = Win32Path(AFolder);
  if (P.Error == ERROR_SUCCESS) ::RemoveDirectoryW(P.Path.c_str());
}

void RemoveTemporaryFilesNow() noexcept {
  ForEachTemporaryFile([](std::intptr_t AHandle, const char*) { MarkForDeletion(reinterpret_cast<HANDLE>(AHandle)); });
}

TFolder::TFolder(const std::string& AFolder, const std::string& AFileName)
    : FPath(AFolder), FHandle(reinterpret_cast<std::intptr_t>(INVALID_HANDLE_VALUE)) {
  std::wstring Path = Win32PathOrFail(TFileAction::faCreate, AFolder.empty() ? "." : AFolder, AFileName);
  while (Path.size() > 1 && IsSeparator(Path.back()) && Path[Path.size() - 2] != L':') Path.pop_back();
  // Without FILE_SHARE_DELETE nobody may rename or remove the folder while it is held.
  const HANDLE H = ::CreateFileW(Path.c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (H == INVALID_HANDLE_VALUE) Fail(TFileAction::faCreate, AFileName, CreateRefusal(AFolder, ::GetLastError()));
  BY_HANDLE_FILE_INFORMATION Info;
  if (!::GetFileInformationByHandle(H, &Info) || !(Info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    ::CloseHandle(H);
    Fail(TFileAction::faCreate, AFileName, FolderPartIsFile);
  }
  if (!FPath.empty() && !IsSeparator(static_cast<wchar_t>(FPath.back()))) FPath += '\\';
  FHandle = reinterpret_cast<std::intptr_t>(H);
}

TFolder::~TFolder() { ::CloseHandle(reinterpret_cast<HANDLE>(FHandle)); }

TEntryKind TFolder::KindOf(const std::string& AName) const { return EntryKindOf(FPath + AName); }

// NTFS journals names; a folder cannot be flushed without write access to it.
void TFolder::Sync(const std::string&) const {}

std::optional<TFileFault> TFolder::Remove(const std::string& AName) const {
  const TWin32Path P = Win32Path(FPath + AName);
  if (P.Error != ERROR_SUCCESS) return FaultOf(P.Error);
  if (::DeleteFileW(P.Path.c_str())) return std::nullopt;
  const DWORD Error = ::GetLastError();
  if (Error == ERROR_FILE_NOT_FOUND) return std::nullopt;
  return FaultOf(ReplaceRefusal(P.Path, Error));
}

void TFolder::RemoveLeftovers(int AMinAgeSeconds) const {
  const TWin32Path P = Win32Path(FPath + "*");
  if (P.Error != ERROR_SUCCESS) return;
  WIN32_FIND_DATAW Found;
  const HANDLE Find = ::FindFirstFileW(P.Path.c_str(), &Found);
  if (Find == INVALID_HANDLE_VALUE) return;
  FILETIME Now;
  ::GetSystemTimeAsFileTime(&Now);
  std::vector<std::string> Names;
  do {
    const std::string Name = Utf8(Found.cFileName);
    const std::int64_t Age = (Ticks(Now) - Ticks(Found.ftLastWriteTime)) / TicksPerSecond;
    // Locks go by themselves; a temporary file of a running process is open, and so cannot be removed.
    if (IsLeftoverName(Name) && Name.find("lock") == std::string::npos && Age >= AMinAgeSeconds &&
        !(Found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)))
      Names.push_back(Name);
  } while (::FindNextFileW(Find, &Found));
  ::FindClose(Find);
  for (const std::string& Name : Names) {
    const TWin32Path Leftover = Win32Path(FPath + Name);
    if (Leftover.Error == ERROR_SUCCESS) ::DeleteFileW(Leftover.Path.c_str());
  }
}

TStagedFile::TStagedFile(const TFolder& AFolder, const std::string& ATargetName)
    : FFolder(AFolder),
      FTarget(AFolder.Path() + ATargetName),
      FHandle(reinterpret_cast<std::intptr_t>(INVALID_HANDLE_VALUE)),
      FSlot(-1) {
  Win32PathOrFail(TFileAction::faCreate, FTarget, FTarget);
  for (int Try = 0; Try < TempNameTries; ++Try) {
    unsigned char Random[TemporaryNameRandomChars];
    RandomBytes(Random, sizeof Random);
    FName = TemporaryFileName(Random);
    const std::wstring Path = Win32PathOrFail(TFileAction::faCreate, AFolder.Path() + FName, FTarget);
    // No security of its own: it inherits its folder's, as any file saved there. Shared with nobody, so
    // that no other process takes it for a leftover while it exists.
    const HANDLE H =
        ::CreateFileW(Path.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (H != INVALID_HANDLE_VALUE) {
      FHandle = reinterpret_cast<std::intptr_t>(H);
      FSlot = RegisterTemporary(H);
      return;
    }
    const DWORD Error = ::GetLastError();
    if (Error != ERROR_FILE_EXISTS && Error != ERROR_ALREADY_EXISTS)
      Fail(TFileAction::faCreate, FTarget, CreateRefusal(AFolder.Path(), Error));
  }
  Fail(TFileAction::faCreate, FTarget, ERROR_FILE_EXISTS);
}

TStagedFile::~TStagedFile() {
  const HANDLE H = reinterpret_cast<HANDLE>(FHandle);
  if (H == INVALID_HANDLE_VALUE) return;
  if (!FPlaced) MarkForDeletion(H);
  UnregisterTemporaryFile(FSlot);
  ::CloseHandle(H);
}

void TStagedFile::Write(std::string_view ABytes) {
  const HANDLE H = reinterpret_cast<HANDLE>(FHandle);
  constexpr std::size_t LargestWrite = std::size_t(1) << 30;  // WriteFile counts in a DWORD
  while (!ABytes.empty()) {
    DWORD Written = 0;
    const DWORD Count = static_cast<DWORD>(std::min(ABytes.size(), LargestWrite));
    if (!::WriteFile(H, ABytes.data(), Count, &Written, nullptr)) Fail(TFileAction::faWrite, FTarget, ::GetLastError());
    if (Written == 0) Fail(TFileAction::faWrite, FTarget, ERROR_WRITE_FAULT);
    ABytes.remove_prefix(Written);
  }
  if (!::FlushFileBuffers(H)) Fail(TFileAction::faWrite, FTarget, ::GetLastError());
}

// Renamed through its own handle, which it keeps until then: no other process can remove it meanwhile.
void TStagedFile::PutInPlace() {
  const std::wstring Target = Win32PathOrFail(TFileAction::faReplace, FTarget, FTarget);
  const std::size_t NameBytes = Target.size() * sizeof(wchar_t);
  std::vector<unsigned char> Buffer(sizeof(FILE_RENAME_INFO) + NameBytes);
  auto* Rename = reinterpret_cast<FILE_RENAME_INFO*>(Buffer.data());
  Rename->ReplaceIfExists = TRUE;
  Rename->RootDirectory = nullptr;
  Rename->FileNameLength = static_cast<DWORD>(NameBytes);
  std::memcpy(Rename->FileName, Target.c_str(), NameBytes);
  if (!::SetFileInformationByHandle(reinterpret_cast<HANDLE>(FHandle), FileRenameInfo, Rename,
                                    static_cast<DWORD>(Buffer.size())))
    Fail(TFileAction::faReplace, FTarget, ReplaceRefusal(Target, ::GetLastError()));
  FPlaced = true;
  UnregisterTemporaryFile(FSlot);
  FSlot = -1;
}

TLock::~TLock() {
  if (FHandle != -1) ::CloseHandle(reinterpret_cast<HANDLE>(FHandle));
}

std::optional<TLock> LockInFolder(const TFolder& AFolder, std::string_view AKey, int AWaitMs) {
  return LockAt(AFolder.Path(), LockFileName(AKey), AWaitMs);
}

// The user's own temporary folder holds the locks of the user's processes.
std::optional<TLock> LockForUser(std::string_view AKey, int AWaitMs) {
  std::wstring Temp(MAX_PATH + 1, L'\0');
  Temp.resize(::GetTempPathW(static_cast<DWORD>(Temp.size()), Temp.data()));
  if (Temp.empty()) return TLock(-1, {});
  const std::string Folder = Utf8(Temp) + "tandor_eeb-locks\\";
  const TWin32Path P = Win32Path(Folder);
  if (P.Error == ERROR_SUCCESS) ::CreateDirectoryW(P.Path.c_str(), nullptr);
  return LockAt(Folder, LockFileName(AKey), AWaitMs);
}

// The null algorithm handle is valid only together with BCRYPT_USE_SYSTEM_PREFERRED_RNG. Failure
// throws, so no caller goes on with an unfilled buffer.
void RandomBytes(unsigned char* ABuffer, std::size_t ACount) {
  const NTSTATUS Status =
      ::BCryptGenRandom(nullptr, ABuffer, static_cast<ULONG>(ACount), BCRYPT_USE_SYSTEM_PREFERRED_RNG);
  if (Status != 0)
    throw Exception("Cannot read random bytes from the system. BCryptGenRandom failed with status " +
                    std::to_string(static_cast<unsigned long>(Status)) + ".");
}

// Text mode would turn "\n" into "\r\n" on output and take Ctrl+Z as the end of input. Call this
// before anything is read or written; the code pages concern only an attached console.
void UseBinaryStandardStreams() {
  for (std::FILE* Stream : {stdin, stdout, stderr}) ::_setmode(::_fileno(Stream), _O_BINARY);
  ::SetConsoleOutputCP(CP_UTF8);
  ::SetConsoleCP(CP_UTF8);
}

std::string ExecutablePath() {
  std::wstring Buf(MAX_PATH, L'\0');
  for (;;) {
    const DWORD N = ::GetModuleFileNameW(nullptr, Buf.data(), static_cast<DWORD>(Buf.size()));
    if (N == 0) return {};
    // A result that fills the whole buffer means the path was cut off, so the buffer doubles from
    // 260 to 520 and so on. Returns an empty string if the system call fails.
    if (N < Buf.size()) {
      Buf.resize(N);
      return Utf8(Buf);
    }
    Buf.resize(Buf.size() * 2);
  }
}

namespace {

TDateTimeParts PartsOf(const SYSTEMTIME& T) {
  TDateTimeParts P;
  P.Year = T.wYear;
  P.Month = T.wMonth;
  P.Day = T.wDay;
  P.Hour = T.wHour;
  P.Minute = T.wMinute;
  P.Second = T.wSecond;
  P.Millisecond = T.wMilliseconds;
  return P;
}

// Moves the origin to 1970 before scaling: 116,444,736,000,000,000 ticks give 0, and one tick more
// gives 100. The subtraction is done in ticks to keep the 100 ns resolution.
std::int64_t UnixNs(std::int64_t ATicksSince1601) {
  return (ATicksSince1601 - SecondsFrom1601To1970 * TicksPerSecond) * NsPerTick;
}

}  // namespace

// Falls back to UTC when the conversion to local time fails.
TDateTimeParts LocalNow() {
  SYSTEMTIME Utc, Local;
  ::GetSystemTime(&Utc);
  if (!::SystemTimeToTzSpecificLocalTime(nullptr, &Utc, &Local)) return PartsOf(Utc);
  return PartsOf(Local);
}

// Converts the local time to UTC and subtracts, so zones east of Greenwich come out positive:
// 12:00 local against 11:00 UTC is 36,000,000,000 ticks, or 3600 seconds. A date the system
// rejects gives an empty optional.
std::optional<long long> UtcOffsetSeconds(const TDateTimeParts& P) {
  if (P.Year < FirstSystemTimeYear) return std::nullopt;
  // Zeroed because the milliseconds are not set below.
  SYSTEMTIME Local{};
  Local.wYear = static_cast<WORD>(P.Year);
  Local.wMonth = static_cast<WORD>(P.Month);
  Local.wDay = static_cast<WORD>(P.Day);
  Local.wHour = static_cast<WORD>(P.Hour);
  Local.wMinute = static_cast<WORD>(P.Minute);
  Local.wSecond = static_cast<WORD>(P.Second);
  SYSTEMTIME Utc;
  FILETIME LocalTicks, UtcTicks;
  if (!::TzSpecificLocalTimeToSystemTime(nullptr, &Local, &Utc) || !::SystemTimeToFileTime(&Local, &LocalTicks) ||
      !::SystemTimeToFileTime(&Utc, &UtcTicks))
    return std::nullopt;
  return (Ticks(LocalTicks) - Ticks(UtcTicks)) / TicksPerSecond;
}

// Takes all values from one open handle, so they describe the same file even if the path is
// renamed meanwhile. Folders, devices and unreachable paths give an empty optional.
std::optional<TFileIdentity> RegularFileIdentity(const std::string& APath) {
  const TWin32Path P = Win32Path(APath);
  if (P.Error != ERROR_SUCCESS) return std::nullopt;
  THandle File{OpenForQuery(P.Path)};
  if (File.H == INVALID_HANDLE_VALUE || ::GetFileType(File.H) != FILE_TYPE_DISK) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION Info;
  // Needed for ChangeTime, which the other structure lacks; it also moves when only attributes
  // change.
  FILE_BASIC_INFO Times;
  if (!::GetFileInformationByHandle(File.H, &Info) || (Info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
      !::GetFileInformationByHandleEx(File.H, FileBasicInfo, &Times, sizeof Times))
    return std::nullopt;
  TFileIdentity R;
  R.Device = Info.dwVolumeSerialNumber;
  R.Index = (static_cast<std::uint64_t>(Info.nFileIndexHigh) << 32) | Info.nFileIndexLow;
  R.Size = static_cast<std::int64_t>((static_cast<std::uint64_t>(Info.nFileSizeHigh) << 32) | Info.nFileSizeLow);
  R.ModifiedNs = UnixNs(Times.LastWriteTime.QuadPart);
  R.ChangedNs = UnixNs(Times.ChangeTime.QuadPart);
  return R;
}

std::string AdminPolicyValue(std::string_view AName) {
  const std::wstring Key = Wide(AdminPolicyKeyPath);
  const std::wstring Name = Wide(AName);
  DWORD Bytes = 0;
  constexpr DWORD Text = RRF_RT_REG_SZ;  // a REG_EXPAND_SZ too, expanded
  if (::RegGetValueW(HKEY_LOCAL_MACHINE, Key.c_str(), Name.c_str(), Text, nullptr, nullptr, &Bytes) != ERROR_SUCCESS)
    return {};
  std::wstring Value(Bytes / sizeof(wchar_t), L'\0');
  if (::RegGetValueW(HKEY_LOCAL_MACHINE, Key.c_str(), Name.c_str(), Text, nullptr, Value.data(), &Bytes) !=
      ERROR_SUCCESS)
    return {};
  return TrimControl(Utf8(std::wstring_view(Value.c_str(), ::wcsnlen(Value.c_str(), Value.size()))));
}

}  // namespace eeb

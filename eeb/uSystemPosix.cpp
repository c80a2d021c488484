#include "eeb/uSystem.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <system_error>
#include <thread>

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "eeb/uEEBErrors.h"
#include "eeb/uFileInput.h"
#include "eeb/uFileOutput.h"
#include "eeb/uPath.h"

namespace eeb {

const std::string_view PathSeparators = "/";

namespace {

// A read error reads "<what failed> "<path>". <the system's reason>".
[[noreturn]] void ThrowReadError(std::string_view AStart, const std::string& APath, int AErrno, TEEBErrorKind AKind) {
  throw Exception(AKind, std::string(AStart) + "\"" + APath + "\".", std::strerror(AErrno), " ");
}

TFileFault FaultOf(int AErrno) { return {AErrno, std::strerror(AErrno), {}}; }

[[noreturn]] void Fail(TFileAction AAction, const std::string& AFileName, int AErrno) {
  ThrowFileError(AAction, AFileName, FaultOf(AErrno));
}

}  // namespace

std::filesystem::path NativePath(const std::string& AUtf8) { return std::filesystem::path(AUtf8); }

std::string Utf8Path(const std::filesystem::path& APath) { return APath.string(); }

TPathKind KindOf(const std::string& APath) {
  struct stat St;
  // stat follows links, so a link to nothing is None, as is a path that cannot be examined.
  if (::stat(APath.c_str(), &St) != 0) return TPathKind::None;
  if (S_ISREG(St.st_mode)) return TPathKind::File;
  return S_ISDIR(St.st_mode) ? TPathKind::Folder : TPathKind::Other;
}

namespace {
TEntryKind EntryKindOfMode(mode_t AMode) {
  if (S_ISREG(AMode)) return TEntryKind::File;
  if (S_ISDIR(AMode)) return TEntryKind::Folder;
  return S_ISLNK(AMode) ? TEntryKind::Link : TEntryKind::Other;
}
}  // namespace

TEntryKind EntryKindOf(const std::string& APath) {
  struct stat St;
  if (::lstat(APath.c_str(), &St) != 0) return TEntryKind::None;
  return EntryKindOfMode(St.st_mode);
}

std::vector<std::string> CreateFolders(const std::string& AFolder, const std::string& AFileName) {
  constexpr mode_t NewFolderMode = 0777;  // narrowed by the umask, as for any new folder
  std::filesystem::path Folder(AFolder);
  if (!Folder.has_filename() && Folder.has_relative_path()) Folder = Folder.parent_path();  // "a/b/" is "a/b"
  // The missing folders, innermost first, up to the first name that exists.
  std::vector<std::filesystem::path> Missing;
  struct stat St;
  for (; Folder.has_relative_path() && ::stat(Folder.c_str(), &St) != 0; Folder = Folder.parent_path())
    Missing.push_back(Folder);
  std::vector<std::string> Created;
  for (auto It = Missing.rbegin(); It != Missing.rend(); ++It) {
    if (::mkdir(It->c_str(), NewFolderMode) == 0) {
      Created.push_back(It->string());
      continue;
    }
    const int Err = errno;
    if (Err == EEXIST && KindOf(It->string()) == TPathKind::Folder) continue;  // made meanwhile by someone else
    for (auto Made = Created.rbegin(); Made != Created.rend(); ++Made) ::rmdir(Made->c_str());
    Fail(TFileAction::faCreate, AFileName, Err);
  }
  return Created;
}

// rmdir itself refuses a folder that is not empty; its result is ignored.
void RemoveEmptyFolder(const std::string& AFolder) { ::rmdir(AFolder.c_str()); }

TReadHandle::TReadHandle(const std::string& APath) : FPath(APath), FHandle(-1) {
  int Fd;
  do {
    Fd = ::open(APath.c_str(), O_RDONLY | O_CLOEXEC);
  } while (Fd < 0 && errno == EINTR);
  if (Fd < 0) ThrowReadError(CannotOpenFileMessage, APath, errno, TEEBErrorKind::ekCannotOpenFile);
  FHandle = Fd;
}

TReadHandle::~TReadHandle() { ::close(static_cast<int>(FHandle)); }

std::size_t TReadHandle::SizeHint() const {
  struct stat St;
  // Asks the open descriptor, not the path, so the answer concerns the opened file even if its
  // name has since been given to another.
  return ::fstat(static_cast<int>(FHandle), &St) == 0 && St.st_size > 0 ? static_cast<std::size_t>(St.st_size) : 0;
}

std::size_t TReadHandle::Read(char* ABuffer, std::size_t ACount) {
  for (;;) {
    const ssize_t N = ::read(static_cast<int>(FHandle), ABuffer, ACount);
    if (N >= 0) return static_cast<std::size_t>(N);
    if (errno == EINTR) continue;
    ThrowReadError(CannotReadFileMessage, FPath, errno, TEEBErrorKind::ekCannotReadFile);
  }
}

namespace {

// ---- Temporary files removed on SIGINT and SIGTERM

void RemoveAndReraise(int ASignal) {
  RemoveTemporaryFilesNow();
  ::signal(ASignal, SIG_DFL);
  ::raise(ASignal);
}

// Only where nobody else handles the signal: a front end with a handler of its own calls
// RemoveTemporaryFilesNow itself.
void HandleSignalsOnce() {
  static std::once_flag Once;
  std::call_once(Once, [] {
    // A file-size limit then fails the write (EFBIG), which is reported, instead of killing the process
    // in the middle of it.
    struct sigaction SizeLimit {};
    if (::sigaction(SIGXFSZ, nullptr, &SizeLimit) == 0 && SizeLimit.sa_handler == SIG_DFL) ::signal(SIGXFSZ, SIG_IGN);
    for (const int Signal : {SIGINT, SIGTERM}) {
      struct sigaction Old {};
      if (::sigaction(Signal, nullptr, &Old) != 0 || Old.sa_handler != SIG_DFL) continue;
      struct sigaction New {};
      New.sa_handler = RemoveAndReraise;
      sigemptyset(&New.sa_mask);
      ::sigaction(Signal, &New, nullptr);
    }
  });
}

int RegisterTemporary(const std::string& APath) {
  HandleSignalsOnce();
  return RegisterTemporaryFile(-1, APath);
}

// ---- Locks

// A lock of the open file description: it excludes other threads of this process too, and another
// descriptor of the same file closed elsewhere does not drop it.
bool TryLock(int AFd) {
  struct flock L {};
  L.l_type = F_WRLCK;
  L.l_whence = SEEK_SET;
  return ::fcntl(AFd, F_OFD_SETLK, &L) == 0;
}

bool SameFile(const struct stat& A, const struct stat& B) { return A.st_dev == B.st_dev && A.st_ino == B.st_ino; }

// The lock file's name still leads to the file AFd has open (the last holder removes the name before it
// lets go, so a waiter that got the lock of a removed file must try again).
bool StillNamed(int ADirFd, const std::string& AName, int AFd) {
  struct stat Named, Open;
  return ::fstatat(ADirFd, AName.c_str(), &Named, AT_SYMLINK_NOFOLLOW) == 0 && ::fstat(AFd, &Open) == 0 &&
         SameFile(Named, Open);
}

constexpr int LockPollMs = 10;

std::optional<TLock> LockAt(int ADirFd, const std::string& AFolder, const std::string& AName, int AWaitMs) {
  const auto Deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(AWaitMs);
  constexpr mode_t LockFileMode = 0666;  // narrowed by the umask, as any file made there
  for (;;) {
    const int Fd =
        ::openat(ADirFd, AName.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, LockFileMode);
    if (Fd >= 0) {
      if (TryLock(Fd)) {
        if (StillNamed(ADirFd, AName, Fd)) return TLock(Fd, AFolder + AName);
      } else if (errno != EAGAIN && errno != EACCES) {
        ::unlinkat(ADirFd, AName.c_str(), 0);  // a file system without locks: nothing to wait for, nothing left
        ::close(Fd);
        return TLock(-1, {});
      }
      ::close(Fd);
    } else if (errno != EACCES && errno != EEXIST && errno != ENOENT) {
      return TLock(-1, {});  // no lock can be made there (a file system without them): nothing to wait for
    }
    if (std::chrono::steady_clock::now() >= Deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(LockPollMs));
  }
}

// This user's own folder for locks: the session's runtime folder, else the cache folder in the home
// folder, else one in /tmp; each used only when it is a folder of this user that nobody else may change.
int UserLockFolder(std::string& APath) {
  std::vector<std::string> Candidates;
  const char* Runtime = std::getenv("XDG_RUNTIME_DIR");
  const char* Home = std::getenv("HOME");
  if (Runtime && Runtime[0] == '/') Candidates.push_back(std::string(Runtime) + "/tandor_eeb/");
  if (Home && Home[0] == '/') Candidates.push_back(std::string(Home) + "/.cache/tandor_eeb/");
  Candidates.push_back("/tmp/tandor_eeb-" + std::to_string(::geteuid()) + "/");
  constexpr mode_t PrivateFolder = 0700;
  for (const std::string& C : Candidates) {
    ::mkdir(std::filesystem::path(C).parent_path().parent_path().c_str(), PrivateFolder);  // ~/.cache
    ::mkdir(C.c_str(), PrivateFolder);
    const int Fd = ::open(C.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (Fd < 0) continue;
    struct stat St;
    if (::fstat(Fd, &St) == 0 && St.st_uid == ::geteuid() && (St.st_mode & (S_IWGRP | S_IWOTH)) == 0) {
      APath = C;
      return Fd;
    }
    ::close(Fd);
  }
  return -1;
}

// ---- Permissions of a replaced file

constexpr const char* AccessAclName = "system.posix_acl_access";

// The replaced file's owner and group where this process may set them, its ACL (or none), then its mode:
// setting the owner may clear the set-id bits and the ACL sets the group bits, so the mode comes last.
void TakePermissions(int ADirFd, const std::string& ATargetName, int AFd) {
  const int Old = ::openat(ADirFd, ATargetName.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (Old < 0) return;
  struct stat St;
  if (::fstat(Old, &St) != 0 || !S_ISREG(St.st_mode)) {
    ::close(Old);
    return;
  }
  if (::fchown(AFd, St.st_uid, St.st_gid) != 0 && ::fchown(AFd, static_cast<uid_t>(-1), St.st_gid) != 0) {
    // neither owner nor group may be given: the file stays this user's, as any file saved there
  }
  std::vector<char> Acl(::fgetxattr(Old, AccessAclName, nullptr, 0) > 0
                            ? static_cast<std::size_t>(::fgetxattr(Old, AccessAclName, nullptr, 0))
                            : 0);
  const ssize_t AclSize = Acl.empty() ? -1 : ::fgetxattr(Old, AccessAclName, Acl.data(), Acl.size());
  if (AclSize > 0)
    ::fsetxattr(AFd, AccessAclName, Acl.data(), static_cast<std::size_t>(AclSize), 0);
  else
    ::fremovexattr(AFd, AccessAclName);
  ::fchmod(AFd, St.st_mode & ALLPERMS);
  ::close(Old);
}

constexpr int TemporaryNameTries = 100;

bool OlderThan(const struct stat& ASt, int ASeconds) {
  return std::time(nullptr) - ASt.st_mtim.tv_sec >= static_cast<std::time_t>(ASeconds);
}

// Without locks (some network file systems), only an old leftover is taken for a dead process's.
constexpr int UnlockableLeftoverSeconds = 3600;

}  // namespace

void RemoveTemporaryFilesNow() noexcept {
  ForEachTemporaryFile([](std::intptr_t, const char* APath) { ::unlink(APath); });
}

TFolder::TFolder(const std::string& AFolder, const std::string& AFileName) : FPath(AFolder), FHandle(-1) {
  const std::string Open = AFolder.empty() ? "." : AFolder;
  int Fd;
  do {
    Fd = ::open(Open.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  } while (Fd < 0 && errno == EINTR);
  if (Fd < 0) Fail(TFileAction::faCreate, AFileName, errno);
  if (!FPath.empty() && FPath.back() != '/') FPath += '/';
  FHandle = Fd;
}

TFolder::~TFolder() { ::close(static_cast<int>(FHandle)); }

TEntryKind TFolder::KindOf(const std::string& AName) const {
  struct stat St;
  if (::fstatat(static_cast<int>(FHandle), AName.c_str(), &St, AT_SYMLINK_NOFOLLOW) != 0) return TEntryKind::None;
  return EntryKindOfMode(St.st_mode);
}

void TFolder::Sync(const std::string& AFileName) const {
  if (::fsync(static_cast<int>(FHandle)) != 0 && errno != EINVAL) Fail(TFileAction::faWrite, AFileName, errno);
}

std::optional<TFileFault> TFolder::Remove(const std::string& AName) const {
  if (::unlinkat(static_cast<int>(FHandle), AName.c_str(), 0) == 0 || errno == ENOENT) return std::nullopt;
  return FaultOf(errno);
}

void TFolder::RemoveLeftovers(int AMinAgeSeconds) const {
  const int Dir = static_cast<int>(FHandle);
  const int ListFd = ::openat(Dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (ListFd < 0) return;
  DIR* List = ::fdopendir(ListFd);
  if (!List) {
    ::close(ListFd);
    return;
  }
  std::vector<std::string> Names;
  while (const dirent* E = ::readdir(List))
    if (IsLeftoverName(E->d_name)) Names.emplace_back(E->d_name);
  ::closedir(List);
  for (const std::string& Name : Names) {
    const int Fd = ::openat(Dir, Name.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (Fd < 0) continue;
    struct stat St;
    const bool Regular = ::fstat(Fd, &St) == 0 && S_ISREG(St.st_mode) && OlderThan(St, AMinAgeSeconds);
    const bool Unheld =
        Regular && (TryLock(Fd) || ((errno == ENOLCK || errno == EINVAL) && OlderThan(St, UnlockableLeftoverSeconds)));
    if (Unheld && StillNamed(Dir, Name, Fd)) ::unlinkat(Dir, Name.c_str(), 0);
    ::close(Fd);
  }
}

TStagedFile::TStagedFile(const TFolder& AFolder, const std::string& ATargetName)
    : FFolder(AFolder), FTarget(AFolder.Path() + ATargetName), FHandle(-1), FSlot(-1) {
  const int Dir = static_cast<int>(AFolder.Handle());
  // Mode 0666 lets the kernel apply the umask and the folder's default ACL, as to any file saved there.
  constexpr mode_t NewFileMode = 0666;
  for (int Try = 0; Try < TemporaryNameTries && FHandle < 0; ++Try) {
    unsigned char Random[TemporaryNameRandomChars];
    RandomBytes(Random, sizeof Random);
    FName = TemporaryFileName(Random);
    const int Fd = ::openat(Dir, FName.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, NewFileMode);
    if (Fd >= 0) {
      FHandle = Fd;
    } else if (errno != EEXIST) {
      Fail(TFileAction::faCreate, FTarget, errno);
    }
  }
  if (FHandle < 0) Fail(TFileAction::faCreate, FTarget, EEXIST);
  const int Fd = static_cast<int>(FHandle);
  TryLock(Fd);  // tells a later answer in this folder that this file is no leftover
  FSlot = RegisterTemporary(AFolder.Path() + FName);
  TakePermissions(Dir, ATargetName, Fd);
}

TStagedFile::~TStagedFile() {
  if (!FPlaced) ::unlinkat(static_cast<int>(FFolder.Handle()), FName.c_str(), 0);
  UnregisterTemporaryFile(FSlot);
  ::close(static_cast<int>(FHandle));
}

void TStagedFile::Write(std::string_view ABytes) {
  const int Fd = static_cast<int>(FHandle);
  while (!ABytes.empty()) {
    const ssize_t N = ::write(Fd, ABytes.data(), ABytes.size());
    if (N < 0 && errno == EINTR) continue;
    if (N <= 0) Fail(TFileAction::faWrite, FTarget, N < 0 ? errno : EIO);
    ABytes.remove_prefix(static_cast<std::size_t>(N));
  }
  if (::fsync(Fd) != 0 && errno != EINVAL) Fail(TFileAction::faWrite, FTarget, errno);
}

void TStagedFile::PutInPlace() {
  const int Dir = static_cast<int>(FFolder.Handle());
  if (::renameat(Dir, FName.c_str(), Dir, FTarget.substr(FFolder.Path().size()).c_str()) != 0)
    Fail(TFileAction::faReplace, FTarget, errno);
  FPlaced = true;
  UnregisterTemporaryFile(FSlot);
  FSlot = -1;
}

TLock::~TLock() {
  if (FHandle < 0) return;
  const int Fd = static_cast<int>(FHandle);
  // The name goes while the lock is still held: whoever opened it meanwhile sees it gone and starts again.
  struct stat Named, Open;
  if (::lstat(FPath.c_str(), &Named) == 0 && ::fstat(Fd, &Open) == 0 && SameFile(Named, Open)) ::unlink(FPath.c_str());
  ::close(Fd);
}

std::optional<TLock> LockInFolder(const TFolder& AFolder, std::string_view AKey, int AWaitMs) {
  return LockAt(static_cast<int>(AFolder.Handle()), AFolder.Path(), LockFileName(AKey), AWaitMs);
}

std::optional<TLock> LockForUser(std::string_view AKey, int AWaitMs) {
  std::string Folder;
  const int Fd = UserLockFolder(Folder);
  if (Fd < 0) return TLock(-1, {});
  std::optional<TLock> R = LockAt(Fd, Folder, LockFileName(AKey), AWaitMs);
  ::close(Fd);
  return R;
}

namespace {

void RandomBytesFromDevice(unsigned char* ABuffer, std::size_t ACount) {
  const int Fd = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC);
  if (Fd < 0) {
    const int Err = errno;
    throw Exception(std::string("Cannot open file \"/dev/urandom\". ") + std::strerror(Err));
  }
  std::size_t Got = 0;
  // Reads on until the buffer is full, as one read may return less.
  while (Got < ACount) {
    const ssize_t N = ::read(Fd, ABuffer + Got, ACount - Got);
    if (N < 0 && errno == EINTR) continue;
    if (N <= 0) {
      const int Err = N < 0 ? errno : EIO;
      ::close(Fd);
      throw Exception(std::string("Cannot read file \"/dev/urandom\". ") + std::strerror(Err));
    }
    Got += static_cast<std::size_t>(N);
  }
  ::close(Fd);
}

}  // namespace

// One system call instead of three per message id; the device stays for kernels without getrandom.
void RandomBytes(unsigned char* ABuffer, std::size_t ACount) {
  std::size_t Got = 0;
  while (Got < ACount) {
    const ssize_t N = ::getrandom(ABuffer + Got, ACount - Got, 0);
    if (N < 0 && errno == EINTR) continue;
    // Hands over only the part still unfilled; the bytes already received are kept.
    if (N < 0 && errno == ENOSYS) return RandomBytesFromDevice(ABuffer + Got, ACount - Got);
    if (N <= 0) {
      const int Err = N < 0 ? errno : EIO;
      throw Exception(std::string("Cannot read random bytes. ") + std::strerror(Err));
    }
    Got += static_cast<std::size_t>(N);
  }
}

// POSIX streams do not translate line ends, so there is nothing to switch.
void UseBinaryStandardStreams() {}

std::string ExecutablePath() {
  std::string Buf(4096, '\0');
  for (;;) {
    const ssize_t N = ::readlink("/proc/self/exe", Buf.data(), Buf.size());
    if (N < 0) return {};
    // readlink cuts a long path without an error, so a result that fills the buffer may be
    // incomplete and is read again with twice the space, 8192 bytes after 4096.
    if (static_cast<std::size_t>(N) < Buf.size()) {
      Buf.resize(static_cast<std::size_t>(N));
      return Buf;
    }
    Buf.resize(Buf.size() * 2);
  }
}

namespace {
constexpr int TmBaseYear = 1900;
constexpr int MsPerSecond = 1000;
constexpr int LastSecondOfMinute = 59;
}  // namespace

TDateTimeParts LocalNow() {
  using namespace std::chrono;
  // One reading serves both the seconds and the milliseconds, so they cannot come from different
  // moments.
  const auto Now = system_clock::now();
  const std::time_t T = system_clock::to_time_t(Now);
  std::tm Tm{};
  localtime_r(&T, &Tm);
  TDateTimeParts P;
  // tm_year counts from 1900 and tm_mon from 0: March 2024 arrives as 124 and 2.
  P.Year = Tm.tm_year + TmBaseYear;
  P.Month = Tm.tm_mon + 1;
  P.Day = Tm.tm_mday;
  P.Hour = Tm.tm_hour;
  P.Minute = Tm.tm_min;
  P.Second = Tm.tm_sec;
  P.Millisecond = static_cast<int>(duration_cast<milliseconds>(Now.time_since_epoch()).count() % MsPerSecond);
  // A leap second would roll over into the next minute.
  if (P.Second > LastSecondOfMinute) P.Second = LastSecondOfMinute;
  return P;
}

std::optional<long long> UtcOffsetSeconds(const TDateTimeParts& P) {
  std::tm Tm{};
  Tm.tm_year = P.Year - TmBaseYear;
  Tm.tm_mon = P.Month - 1;
  Tm.tm_mday = P.Day;
  Tm.tm_hour = P.Hour;
  Tm.tm_min = P.Minute;
  Tm.tm_sec = P.Second;
  // -1 lets mktime decide whether daylight saving time applies at that date.
  Tm.tm_isdst = -1;
  if (std::mktime(&Tm) == static_cast<std::time_t>(-1)) return std::nullopt;
  // mktime normalised Tm to the local time it used; tm_gmtoff is that moment's offset east of UTC.
  return static_cast<long long>(Tm.tm_gmtoff);
}

namespace {
std::int64_t Nanoseconds(const timespec& ATime) {
  constexpr std::int64_t NsPerSecond = 1'000'000'000;
  // Widened before multiplying; 64 bits hold nanoseconds until the year 2262.
  return static_cast<std::int64_t>(ATime.tv_sec) * NsPerSecond + ATime.tv_nsec;
}
}  // namespace

std::optional<TFileIdentity> RegularFileIdentity(const std::string& APath) {
  struct stat St;
  if (::stat(APath.c_str(), &St) != 0 || !S_ISREG(St.st_mode)) return std::nullopt;
  // A file replaced by rename normally gets a new inode number, so it differs even at equal size.
  // The change time also moves when a program sets the modification time back.
  return TFileIdentity{static_cast<std::uint64_t>(St.st_dev), static_cast<std::uint64_t>(St.st_ino), St.st_size,
                       Nanoseconds(St.st_mtim), Nanoseconds(St.st_ctim)};
}

std::string AdminPolicyValue(std::string_view) { return {}; }

}  // namespace eeb

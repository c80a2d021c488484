#include "eeb/uSystem.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <fstream>
#include <system_error>

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include "eeb/uEEBErrors.h"
#include "eeb/uFileInput.h"
#include "eeb/uFileOutput.h"
#include "eeb/uPath.h"

namespace eeb {

const std::string_view PathSeparators = "/";

namespace {

// Every file error of this seam reads "<what failed> "<path>". <the system's reason>".
[[noreturn]] void ThrowFileError(std::string_view AStart, const std::string& APath, int AErrno,
                                 TEEBErrorKind AKind = TEEBErrorKind::ekOther) {
  throw Exception(AKind, std::string(AStart) + "\"" + APath + "\".", std::strerror(AErrno), " ");
}

}  // namespace

std::filesystem::path NativePath(const std::string& AUtf8) { return std::filesystem::path(AUtf8); }

std::string Utf8Path(const std::filesystem::path& APath) { return APath.string(); }

TPathKind KindOf(const std::string& APath) {
  struct stat St;
  if (::stat(APath.c_str(), &St) != 0) return TPathKind::None;
  if (S_ISREG(St.st_mode)) return TPathKind::File;
  return S_ISDIR(St.st_mode) ? TPathKind::Folder : TPathKind::Other;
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
    ThrowFileError(CannotCreateFileMessage, AFileName, Err);
  }
  return Created;
}

void RemoveEmptyFolder(const std::string& AFolder) { ::rmdir(AFolder.c_str()); }

TReadHandle::TReadHandle(const std::string& APath) : FPath(APath), FHandle(-1) {
  int Fd;
  do {
    Fd = ::open(APath.c_str(), O_RDONLY | O_CLOEXEC);
  } while (Fd < 0 && errno == EINTR);
  if (Fd < 0) ThrowFileError(CannotOpenFileMessage, APath, errno, TEEBErrorKind::ekCannotOpenFile);
  FHandle = Fd;
}

TReadHandle::~TReadHandle() { ::close(static_cast<int>(FHandle)); }

std::size_t TReadHandle::SizeHint() const {
  struct stat St;
  return ::fstat(static_cast<int>(FHandle), &St) == 0 && St.st_size > 0 ? static_cast<std::size_t>(St.st_size) : 0;
}

std::size_t TReadHandle::Read(char* ABuffer, std::size_t ACount) {
  for (;;) {
    const ssize_t N = ::read(static_cast<int>(FHandle), ABuffer, ACount);
    if (N >= 0) return static_cast<std::size_t>(N);
    if (errno == EINTR) continue;
    ThrowFileError(CannotReadFileMessage, FPath, errno, TEEBErrorKind::ekCannotReadFile);
  }
}

namespace {

// Closes and, unless released, removes the temporary file on every way out.
class TTempFile {
public:
  explicit TTempFile(std::string APath, int AFd) : FPath(std::move(APath)), FFd(AFd) {}
  ~TTempFile() {
    if (FFd >= 0) ::close(FFd);
    if (!FPath.empty()) ::unlink(FPath.c_str());
  }
  TTempFile(const TTempFile&) = delete;
  TTempFile& operator=(const TTempFile&) = delete;
  int Fd() const { return FFd; }
  const std::string& Path() const { return FPath; }
  bool Close() {
    const int R = ::close(FFd);
    FFd = -1;
    return R == 0;
  }
  void Release() { FPath.clear(); }

private:
  std::string FPath;
  int FFd;
};

// The process's umask, read without changing it: Linux states it in /proc/self/status. Where that
// line is missing, the only way is to set and restore it, done once while the program starts.
mode_t ReadUmask() {
  std::ifstream Status("/proc/self/status");
  const std::string Field = "Umask:";
  for (std::string Line; std::getline(Status, Line);)
    if (Line.compare(0, Field.size(), Field) == 0)
      return static_cast<mode_t>(std::stoul(Line.substr(Field.size()), nullptr, 8));
  const mode_t Mask = ::umask(0);
  ::umask(Mask);
  return Mask;
}

constexpr mode_t NewFileMode = 0666;
const mode_t UmaskAtStart = ReadUmask();

[[noreturn]] void WriteError(const std::string& AFileName, int AErrno) {
  ThrowFileError(StreamWriteErrorMessage, AFileName, AErrno);
}

}  // namespace

void ReplaceFileContents(const std::string& AFileName, std::string_view ABytes) {
  std::string Pattern = FolderPart(AFileName) + ".tandor_eeb-XXXXXX";
  int Fd = ::mkstemp(Pattern.data());
  if (Fd < 0) ThrowFileError(CannotCreateFileMessage, AFileName, errno);
  TTempFile Temp(Pattern, Fd);

  // mkstemp makes the file private; give it the mode a freshly created file would have.
  ::fchmod(Temp.Fd(), NewFileMode & ~UmaskAtStart);

  const char* P = ABytes.data();
  std::size_t Left = ABytes.size();
  while (Left > 0) {
    const ssize_t N = ::write(Temp.Fd(), P, Left);
    if (N < 0 && errno == EINTR) continue;
    if (N <= 0) WriteError(AFileName, N < 0 ? errno : EIO);
    P += N;
    Left -= static_cast<std::size_t>(N);
  }
  if (::fsync(Temp.Fd()) != 0 && errno != EINVAL) WriteError(AFileName, errno);
  if (!Temp.Close()) WriteError(AFileName, errno);
  if (::rename(Temp.Path().c_str(), AFileName.c_str()) != 0) ThrowFileError(CannotCreateFileMessage, AFileName, errno);
  Temp.Release();
}

namespace {

void RandomBytesFromDevice(unsigned char* ABuffer, std::size_t ACount) {
  const int Fd = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC);
  if (Fd < 0) {
    const int Err = errno;
    throw Exception(std::string("Cannot open file \"/dev/urandom\". ") + std::strerror(Err));
  }
  std::size_t Got = 0;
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
    if (N < 0 && errno == ENOSYS) return RandomBytesFromDevice(ABuffer + Got, ACount - Got);
    if (N <= 0) {
      const int Err = N < 0 ? errno : EIO;
      throw Exception(std::string("Cannot read random bytes. ") + std::strerror(Err));
    }
    Got += static_cast<std::size_t>(N);
  }
}

void UseBinaryStandardStreams() {}

std::string ExecutablePath() {
  std::string Buf(4096, '\0');
  for (;;) {
    const ssize_t N = ::readlink("/proc/self/exe", Buf.data(), Buf.size());
    if (N < 0) return {};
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
  const auto Now = system_clock::now();
  const std::time_t T = system_clock::to_time_t(Now);
  std::tm Tm{};
  localtime_r(&T, &Tm);
  TDateTimeParts P;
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
  Tm.tm_isdst = -1;
  if (std::mktime(&Tm) == static_cast<std::time_t>(-1)) return std::nullopt;
  // mktime normalised Tm to the local time it used; tm_gmtoff is that moment's offset east of UTC.
  return static_cast<long long>(Tm.tm_gmtoff);
}

namespace {
std::int64_t Nanoseconds(const timespec& ATime) {
  constexpr std::int64_t NsPerSecond = 1'000'000'000;
  return static_cast<std::int64_t>(ATime.tv_sec) * NsPerSecond + ATime.tv_nsec;
}
}  // namespace

std::optional<TFileIdentity> RegularFileIdentity(const std::string& APath) {
  struct stat St;
  if (::stat(APath.c_str(), &St) != 0 || !S_ISREG(St.st_mode)) return std::nullopt;
  return TFileIdentity{static_cast<std::uint64_t>(St.st_dev), static_cast<std::uint64_t>(St.st_ino), St.st_size,
                       Nanoseconds(St.st_mtim), Nanoseconds(St.st_ctim)};
}

}  // namespace eeb

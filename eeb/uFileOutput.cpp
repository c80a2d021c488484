#include "eeb/uFileOutput.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "eeb/uEEBErrors.h"
#include "eeb/uPath.h"

namespace eeb {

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

[[noreturn]] void WriteError() { throw Exception("Stream write error"); }

}  // namespace

void CreateFolderOf(const std::string& AFileName) {
  const std::string Folder = FolderPart(AFileName);
  if (Folder.empty()) throw Exception("Unable to create directory");
  std::error_code Ec;
  std::filesystem::create_directories(Folder, Ec);  // a failure shows when the file is created
}

void WriteFileReplacing(const std::string& AFileName, std::string_view ABytes) {
  std::string Pattern = FolderPart(AFileName) + ".tandor_eeb-XXXXXX";
  int Fd = ::mkstemp(Pattern.data());
  if (Fd < 0) {
    const int Err = errno;
    throw Exception("Cannot create file \"" + AFileName + "\". " + std::strerror(Err));
  }
  TTempFile Temp(Pattern, Fd);

  // mkstemp makes the file private; give it the mode a freshly created file would have.
  ::fchmod(Temp.Fd(), NewFileMode & ~UmaskAtStart);

  const char* P = ABytes.data();
  std::size_t Left = ABytes.size();
  while (Left > 0) {
    const ssize_t N = ::write(Temp.Fd(), P, Left);
    if (N < 0 && errno == EINTR) continue;
    if (N <= 0) WriteError();
    P += N;
    Left -= static_cast<std::size_t>(N);
  }
  if (::fsync(Temp.Fd()) != 0 && errno != EINVAL) WriteError();
  if (!Temp.Close()) WriteError();
  if (::rename(Temp.Path().c_str(), AFileName.c_str()) != 0) {
    const int Err = errno;
    throw Exception("Cannot create file \"" + AFileName + "\". " + std::strerror(Err));
  }
  Temp.Release();
}

}  // namespace eeb

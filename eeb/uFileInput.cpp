#include "eeb/uFileInput.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "eeb/uEEBErrors.h"

namespace eeb {

bool IsRegularFile(const std::string& APath) {
  struct stat St;
  return ::stat(APath.c_str(), &St) == 0 && S_ISREG(St.st_mode);
}

bool IsFolder(const std::string& APath) {
  struct stat St;
  return ::stat(APath.c_str(), &St) == 0 && S_ISDIR(St.st_mode);
}

TFileBytes ReadAllBytes(const std::string& APath) { return ReadAllBytes(APath, nullptr); }

TFileBytes ReadAllBytes(const std::string& APath, const std::function<void(std::string_view)>& AOnRead) {
  // Pieces small enough to stay in the cache until AOnRead has seen them.
  constexpr std::size_t PieceSize = std::size_t(1) << 20;
  int Fd;
  do {
    Fd = ::open(APath.c_str(), O_RDONLY | O_CLOEXEC);
  } while (Fd < 0 && errno == EINTR);
  if (Fd < 0) {
    const int Err = errno;
    throw Exception(std::string(CannotOpenFileMessage) + "\"" + APath + "\". " + std::strerror(Err),
                    TEEBErrorKind::ekCannotOpenFile);
  }
  struct TCloser {
    int Fd;
    ~TCloser() { ::close(Fd); }
  } Closer{Fd};

  // The size is only a hint: read until the end, whatever the file says about itself.
  struct stat St;
  std::size_t Capacity = ::fstat(Fd, &St) == 0 && St.st_size > 0 ? static_cast<std::size_t>(St.st_size) + 1 : 65536;
  TFileBytes R;
  R.Data.reset(new char[Capacity]);  // left uninitialised: clearing a large buffer costs time for nothing
  for (;;) {
    if (R.Size == Capacity) {
      std::unique_ptr<char[]> Larger(new char[Capacity * 2]);
      std::memcpy(Larger.get(), R.Data.get(), R.Size);
      R.Data = std::move(Larger);
      Capacity *= 2;
    }
    const ssize_t N = ::read(Fd, R.Data.get() + R.Size, std::min(Capacity - R.Size, PieceSize));
    if (N < 0 && errno == EINTR) continue;
    if (N < 0) {
      const int Err = errno;
      throw Exception(std::string(CannotReadFileMessage) + "\"" + APath + "\". " + std::strerror(Err),
                      TEEBErrorKind::ekCannotReadFile);
    }
    if (N == 0) break;
    R.Size += static_cast<std::size_t>(N);
    if (AOnRead) AOnRead(R.View());
  }
  return R;
}

}  // namespace eeb

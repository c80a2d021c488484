/*
 * Gives input that can be read only once a path that can be opened like a file's, and makes
 * temporary folders that vanish with their object. A copy is filled completely in its constructor,
 * so its path is usable as soon as the object exists and only as long as it lives. Windows keeps a
 * named file until the destructor; elsewhere the file loses its name at once and lives through its
 * open descriptor.
 */
#include "cli/uCliStream.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <system_error>
#include <vector>

#ifdef _WIN32
#include <fstream>
#include <random>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

#include "eeb/uEEBErrors.h"
#include "eeb/uEEBMessage.h"
#include "eeb/uEEBAnswer.h"
#include "eeb/uFileInput.h"
#include "eeb/uPath.h"
#include "eeb/uSystem.h"

namespace eeb::cli {

namespace {

namespace fs = std::filesystem;

constexpr std::size_t ChunkBytes = 64 * 1024;
constexpr std::string_view StandardInput = StandardStreamName;

// AKind picks the opening words of the message as well as the kind the exception carries.
[[noreturn]] void CannotRead(const std::string& AFile, const std::string& AWhy, TEEBErrorKind AKind) {
  throw Exception(
      std::string(AKind == TEEBErrorKind::ekCannotOpenFile ? CannotOpenFileMessage : CannotReadFileMessage) + "\"" +
          AFile + "\". " + AWhy,
      AKind);
}

#ifdef _WIN32
std::string NewTemporaryName(std::string_view APrefix) {
  std::random_device Random;
  return Utf8Path(fs::temp_directory_path() /
                  (std::string(APrefix) + std::to_string(Random()) + std::to_string(Random())));
}
#endif

}  // namespace

// The name for standard input is compared first, so it is never looked up as a path.
bool IsStream(const std::string& AFile) { return AFile == StandardInput || KindOf(AFile) == TPathKind::Other; }

#ifdef _WIN32

TStreamCopy::TStreamCopy(const std::string& AFile) {
  FPath = NewTemporaryName("tandor_eeb_eingabe_");
  std::ifstream Named;
  if (AFile != StandardInput) {
    Named.open(NativePath(AFile), std::ios::binary);
    if (!Named) CannotRead(AFile, "", TEEBErrorKind::ekCannotOpenFile);
  }
  std::istream& In = AFile == StandardInput ? std::cin : Named;
  std::ofstream Out(NativePath(FPath), std::ios::binary);
  std::vector<char> Buffer(ChunkBytes);
  for (std::size_t Copied = 0; Copied <= MaxRequestBytes && In;) {
    In.read(Buffer.data(), static_cast<std::streamsize>(Buffer.size()));
    // The last read is usually short and fails the stream; gcount still tells how many bytes it
    // brought.
    Out.write(Buffer.data(), In.gcount());
    Copied += static_cast<std::size_t>(In.gcount());
  }
  if (!Out) CannotRead(AFile, "", TEEBErrorKind::ekCannotReadFile);
}

TStreamCopy::~TStreamCopy() {
  std::error_code Ignored;
  fs::remove(NativePath(FPath), Ignored);
}

TPrivateFolder::TPrivateFolder() : FPath(NewTemporaryName("tandor_eeb_antwort_")) {
  fs::create_directory(NativePath(FPath));
}

#else

TStreamCopy::TStreamCopy(const std::string& AFile) {
  const int In = AFile == StandardInput ? STDIN_FILENO : ::open(AFile.c_str(), O_RDONLY | O_CLOEXEC);
  if (In < 0) CannotRead(AFile, std::strerror(errno), TEEBErrorKind::ekCannotOpenFile);
  // Unlinked at once: nothing is left behind, whatever ends the process.
  std::string Name = Utf8Path(fs::temp_directory_path() / "tandor_eeb_eingabe_XXXXXX");
  FHandle = ::mkstemp(Name.data());
  if (FHandle < 0) {
    // Saved first, because close may overwrite errno.
    const int Error = errno;
    if (In != STDIN_FILENO) ::close(In);
    CannotRead(AFile, std::strerror(Error), TEEBErrorKind::ekCannotReadFile);
  }
  ::unlink(Name.c_str());
  // Opening this path starts reading at the beginning, although FHandle itself stands at the end
  // after the copy. It works only inside this process and while FHandle is open.
  FPath = "/proc/self/fd/" + std::to_string(FHandle);
  std::vector<char> Buffer(ChunkBytes);
  int Error = 0;
  // Stops only once the limit is passed, by at most one chunk: oversized input leaves a copy
  // longer than the limit, not one cut to look complete.
  for (std::size_t Copied = 0; Copied <= MaxRequestBytes;) {
    const ssize_t Got = ::read(In, Buffer.data(), Buffer.size());
    if (Got < 0 && errno == EINTR) continue;
    if (Got <= 0) {
      Error = Got < 0 ? errno : 0;
      break;
    }
    // write may take less than asked: of 65536 bytes with 40000 written, the next round puts the
    // other 25536.
    for (ssize_t Done = 0; Done < Got;) {
      const ssize_t Put = ::write(FHandle, Buffer.data() + Done, static_cast<std::size_t>(Got - Done));
      if (Put < 0 && errno == EINTR) continue;
      if (Put < 0) {
        Error = errno;
        break;
      }
      Done += Put;
    }
    // The break above leaves only the write loop; this one ends the copying.
    if (Error != 0) break;
    Copied += static_cast<std::size_t>(Got);
  }
  if (In != STDIN_FILENO) ::close(In);
  // A constructor that throws gets no destructor call, so the descriptor is closed here.
  if (Error != 0) {
    ::close(FHandle);
    CannotRead(AFile, std::strerror(Error), TEEBErrorKind::ekCannotReadFile);
  }
}

TStreamCopy::~TStreamCopy() {
  if (FHandle >= 0) ::close(FHandle);
}

TPrivateFolder::TPrivateFolder() {
  std::string Name = Utf8Path(fs::temp_directory_path() / "tandor_eeb_antwort_XXXXXX");
  // mkdtemp fills in the X's within Name and creates the folder for this user alone.
  if (!::mkdtemp(Name.data()))
    throw Exception("Cannot create folder \"" + Name + "\". " + std::strerror(errno), TEEBErrorKind::ekCannotWrite);
  FPath = Name;
}

#endif

// Removes the folder with all it holds, so anything still needed must be taken out before. A
// failure is ignored, as a destructor must not throw.
TPrivateFolder::~TPrivateFolder() {
  std::error_code Ignored;
  fs::remove_all(NativePath(FPath), Ignored);
}

}  // namespace eeb::cli

#pragma once

// Everything the core asks of the operating system, in one place: uSystemPosix.cpp and
// uSystemWindows.cpp implement it, and no other file of the core knows which system it runs on.
// Paths are UTF-8 at this interface; inside, they become std::filesystem::path (wide on Windows).

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "eeb/uDateTime.h"

namespace eeb {

// The characters that end a folder name in a path: "/", and on Windows also "\".
extern const std::string_view PathSeparators;

// The path as the system's file functions take it.
std::filesystem::path NativePath(const std::string& AUtf8);
// A path of the system's as UTF-8.
std::string Utf8Path(const std::filesystem::path& APath);

enum class TPathKind { None, File, Folder, Other };
// What the path names after following links; devices, FIFOs and the like are Other.
TPathKind KindOf(const std::string& APath);

// Creates the folder AFolder and all its missing parents, to hold the file AFileName, and returns the
// folders it created, outermost first. Fails with "Cannot create file "%s". %s", the file's name and the
// system's reason, after removing the folders it had created.
std::vector<std::string> CreateFolders(const std::string& AFolder, const std::string& AFileName);
// Removes the folder if it is empty; leaves it as it is otherwise.
void RemoveEmptyFolder(const std::string& AFolder);

// A file open for reading; closed when destroyed. Fails with "Cannot open file "%s". %s" and
// "Cannot read file "%s". %s", the system's reason last.
class TReadHandle {
public:
  explicit TReadHandle(const std::string& APath);
  ~TReadHandle();
  TReadHandle(const TReadHandle&) = delete;
  TReadHandle& operator=(const TReadHandle&) = delete;
  // The size the file states, or 0 when it states none; only a hint.
  std::size_t SizeHint() const;
  // Up to ACount bytes; 0 at the end.
  std::size_t Read(char* ABuffer, std::size_t ACount);

private:
  std::string FPath;
  std::intptr_t FHandle;
};

// Writes ABytes to a new file beside AFileName and puts it in that name's place in one step, durably:
// a reader sees the old file or the new one, never a part. On failure an earlier file of that name stays
// as it was and nothing is left behind. Fails with "Cannot create file "%s". %s" or
// "Stream write error "%s". %s", the file's name and the system's reason.
void ReplaceFileContents(const std::string& AFileName, std::string_view ABytes);

// Bytes from the system's cryptographic random source.
void RandomBytes(unsigned char* ABuffer, std::size_t ACount);

// Standard input, output and error carry bytes as they are (Windows would otherwise turn line ends and
// stop reading at Ctrl-Z), and a console shows them as UTF-8.
void UseBinaryStandardStreams();

// The full path of the running executable, or "" when the system does not say.
std::string ExecutablePath();

// The local date and time now, to the millisecond.
TDateTimeParts LocalNow();
// The local time zone's offset east of UTC, in seconds, at the local time AParts; none where the
// system cannot place that time.
std::optional<long long> UtcOffsetSeconds(const TDateTimeParts& AParts);

// What tells one state of a file on disk from another.
struct TFileIdentity {
  std::uint64_t Device = 0, Index = 0;
  std::int64_t Size = 0;
  std::int64_t ModifiedNs = 0, ChangedNs = 0;  // since 1970-01-01 UTC
  bool operator==(const TFileIdentity&) const = default;
};
// The identity of the regular file at APath after following links; none for anything else.
std::optional<TFileIdentity> RegularFileIdentity(const std::string& APath);

}  // namespace eeb

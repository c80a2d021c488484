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
#include <utility>
#include <vector>

#include "eeb/uDateTime.h"
#include "eeb/uFileOutput.h"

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

// What is at APath itself: a link there is not followed.
enum class TEntryKind { None, File, Folder, Link, Other };
TEntryKind EntryKindOf(const std::string& APath);

// Creates the folder AFolder and all its missing parents, to hold the file AFileName, and returns the
// folders it created, outermost first. Fails as the creation of AFileName (ThrowFileError) after removing
// the folders it had created.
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

// An existing folder held open: files made, renamed and removed through it stay in that very folder,
// even if its path is renamed or replaced by a link meanwhile. Links on the way to it are followed (the
// user's own folders may be links). Fails as the creation of AFileName.
class TFolder {
public:
  TFolder(const std::string& AFolder, const std::string& AFileName);
  ~TFolder();
  TFolder(const TFolder&) = delete;
  TFolder& operator=(const TFolder&) = delete;
  // The folder's path, ending in a separator.
  const std::string& Path() const { return FPath; }
  // What is at AName inside, a link not followed.
  TEntryKind KindOf(const std::string& AName) const;
  // Makes the names made, renamed and removed in it durable; fails as a write of AFileName.
  void Sync(const std::string& AFileName) const;
  // Removes the file AName (a link itself, never what it leads to); the system's refusal, if any.
  std::optional<TFileFault> Remove(const std::string& AName) const;
  // Removes temporary files and locks of this program left in the folder by a process that died: by
  // their names, only those no running process holds, and only once they are AMinAgeSeconds old.
  void RemoveLeftovers(int AMinAgeSeconds) const;
  std::intptr_t Handle() const { return FHandle; }

private:
  std::string FPath;
  std::intptr_t FHandle;
};

// A new temporary file in a folder that is to take the place of the name ATargetName there. It gets
// what a file the user creates there would get (umask, the folder's default ACL, on Windows the
// folder's security); when a regular file has that name, its mode, owner and group and ACL. It is
// removed when destroyed unless put in place, and on SIGINT, SIGTERM or Ctrl+C while it exists.
class TStagedFile {
public:
  TStagedFile(const TFolder& AFolder, const std::string& ATargetName);
  ~TStagedFile();
  TStagedFile(const TStagedFile&) = delete;
  TStagedFile& operator=(const TStagedFile&) = delete;
  // Writes all of ABytes and makes them durable; fails as a write of the target.
  void Write(std::string_view ABytes);
  // Puts the file in the target's place in one step (a reader sees the old file or this one); fails as a
  // replace of the target, which then stays as it was.
  void PutInPlace();
  const std::string& TargetPath() const { return FTarget; }

private:
  const TFolder& FFolder;
  std::string FName, FTarget;
  std::intptr_t FHandle;
  int FSlot;
  bool FPlaced = false;
};

// An OS lock held until destroyed; never leaves a file behind that a user would take for data.
class TLock {
public:
  TLock(std::intptr_t AHandle, std::string APath) : FHandle(AHandle), FPath(std::move(APath)) {}
  TLock(TLock&& AOther) noexcept : FHandle(AOther.FHandle), FPath(std::move(AOther.FPath)) { AOther.FHandle = -1; }
  // Takes AOther's lock; the one held before goes with AOther.
  TLock& operator=(TLock&& AOther) noexcept {
    std::swap(FHandle, AOther.FHandle);
    std::swap(FPath, AOther.FPath);
    return *this;
  }
  ~TLock();

private:
  std::intptr_t FHandle;
  std::string FPath;
};

// Locks the name AKey in AFolder (by a hidden lock file there, so that other processes, other users and,
// on a share, other computers meet it), waiting up to AWaitMs; none when another still holds it then.
std::optional<TLock> LockInFolder(const TFolder& AFolder, std::string_view AKey, int AWaitMs);
// Locks AKey among this user's processes (a lock file in the user's own folder), waiting up to AWaitMs.
std::optional<TLock> LockForUser(std::string_view AKey, int AWaitMs);

// Removes every temporary file of this process that still exists; safe to call from a signal handler
// (for a front end that handles SIGINT and SIGTERM itself).
void RemoveTemporaryFilesNow() noexcept;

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

// What an administrator fixed for every user of a Windows machine: the values of the policy key
// HKEY_LOCAL_MACHINE\<AdminPolicyKeyPath> (the MSI's properties ANSWERSFOLDER and REGISTERFILE write
// them, app/windows/tandor_eeb.wxs; a group policy may too). Elsewhere nothing is fixed.
inline constexpr std::string_view AdminPolicyKeyPath = "Software\\Policies\\Tandor\\tandor_eeb";
inline constexpr std::string_view PolicyAnswersFolder = "AnswersFolder";
inline constexpr std::string_view PolicyRegisterFile = "RegisterFile";
// The policy key's value AName as UTF-8 without surrounding blanks; "" when it is missing, empty or not
// text, and on every other system.
std::string AdminPolicyValue(std::string_view AName);

}  // namespace eeb

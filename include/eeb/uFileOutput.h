#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "eeb/uEEBErrors.h"

namespace eeb {

// What the program tried to do with a file when the system refused.
enum class TFileAction : std::uint8_t {
  faCreate,   // make the file (or its folder, or its temporary file beside it)
  faWrite,    // write its bytes or make them durable
  faReplace,  // put the new file in the old one's place
};

// The system's refusal: a POSIX error number (0 for none known) and the system's own words. On Windows
// Reason may carry a German sentence of its own for a cause Linux does not know.
struct TFileFault {
  int Errno = 0;
  std::string SystemText;
  std::string Reason;  // German; "" to take the one for Errno
};

// "Die Datei X konnte nicht angelegt werden: <Grund>. <was zu tun ist> (<the system's text>)": German
// first, naming the file and what to do; the system's own text in parentheses.
std::string FileErrorText(TFileAction AAction, const std::string& AFileName, const TFileFault& AFault);
[[noreturn]] void ThrowFileError(TFileAction AAction, const std::string& AFileName, const TFileFault& AFault,
                                 TEEBErrorKind AKind = TEEBErrorKind::ekOther);

// A path to be written that is no regular file and not free (a device, a FIFO, a socket, a folder, a link).
[[noreturn]] void ThrowNotRegularFile(const std::string& APath);

// The names of this program's own temporary files and lock files in a folder: a leftover is recognised by
// its name alone, and no other program's file ever has one.
inline constexpr std::size_t TemporaryNameRandomChars = 6;
std::string TemporaryFileName(const unsigned char (&ARandom)[TemporaryNameRandomChars]);
std::string LockFileName(std::string_view AKey);  // the same for keys that differ only in ASCII case
bool IsLeftoverName(std::string_view AName);

// The temporary files of this process that exist, for removing them from a signal or console handler: each
// by its open handle (Windows) or its path (POSIX). Register returns the entry's slot, -1 when every slot
// is taken (the file is then removed on every way out but a signal); Unregister frees the slot.
int RegisterTemporaryFile(std::intptr_t AHandle, std::string_view APath) noexcept;
void UnregisterTemporaryFile(int ASlot) noexcept;
// Calls AAction for every entry; safe in a signal handler.
void ForEachTemporaryFile(void (*AAction)(std::intptr_t AHandle, const char* APath)) noexcept;

// Creates the folder part of AFileName with all missing parents and returns the folders it created,
// outermost first. A name without a folder part fails (its folder is not known); a folder that cannot be
// made fails as the file's creation, and then none of the folders it created is left.
std::vector<std::string> CreateFolderOf(const std::string& AFileName);

// Replaces AFileName with ABytes as a whole: the bytes go to a temporary file in the same folder,
// which is renamed over the target only when complete and durable. On failure the temporary file is
// removed and an earlier file of that name stays as it was. Anything at the name that is no regular
// file (a link among them) is refused before anything is written.
void WriteFileReplacing(const std::string& AFileName, std::string_view ABytes);

// CreateFolderOf, then WriteFileReplacing; when writing fails, the folders this call created are removed
// again, so a failed write leaves nothing behind (never removing a folder that was there before).
void WriteFileCreatingFolders(const std::string& AFileName, std::string_view ABytes);

}  // namespace eeb

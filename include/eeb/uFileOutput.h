#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace eeb {

// The starts of the two failures of writing a file; the quoted path and the system's reason follow.
inline constexpr std::string_view CannotCreateFileMessage = "Cannot create file ";
inline constexpr std::string_view StreamWriteErrorMessage = "Stream write error ";

// Creates the folder part of AFileName with all missing parents and returns the folders it created,
// outermost first. A name without a folder part fails with "Unable to create directory"; a folder that
// cannot be made fails with "Cannot create file "%s". %s" (the file's name, the system's reason), and
// then none of the folders it created is left.
std::vector<std::string> CreateFolderOf(const std::string& AFileName);

// Replaces AFileName with ABytes as a whole: the bytes go to a temporary file in the same folder,
// which is renamed over the target only when complete. On failure the temporary file is removed
// and an earlier file of that name stays as it was.
void WriteFileReplacing(const std::string& AFileName, std::string_view ABytes);

// CreateFolderOf, then WriteFileReplacing; when writing fails, the folders this call created are removed
// again, so a failed write leaves nothing behind (never removing a folder that was there before).
void WriteFileCreatingFolders(const std::string& AFileName, std::string_view ABytes);

}  // namespace eeb

#pragma once

#include <string>
#include <string_view>

namespace eeb {

// Creates the folder part of AFileName with all missing parents. A name without a folder part
// fails with "Unable to create directory"; whether creating worked shows when the file is written.
void CreateFolderOf(const std::string& AFileName);

// Replaces AFileName with ABytes as a whole: the bytes go to a temporary file in the same folder,
// which is renamed over the target only when complete. On failure the temporary file is removed
// and an earlier file of that name stays as it was.
void WriteFileReplacing(const std::string& AFileName, std::string_view ABytes);

}  // namespace eeb

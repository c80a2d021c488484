/*
 * Ties writing a file to making its folder, leaving the disk work to the system layer.
 */
#include "eeb/uFileOutput.h"

#include "eeb/uEEBErrors.h"
#include "eeb/uPath.h"
#include "eeb/uSystem.h"

namespace eeb {

std::vector<std::string> CreateFolderOf(const std::string& AFileName) {
  const std::string Folder = FolderPart(AFileName);
  if (Folder.empty()) throw Exception("Unable to create directory");
  return CreateFolders(Folder, AFileName);
}

void WriteFileReplacing(const std::string& AFileName, std::string_view ABytes) {
  ReplaceFileContents(AFileName, ABytes);
}

void WriteFileCreatingFolders(const std::string& AFileName, std::string_view ABytes) {
  const std::vector<std::string> Created = CreateFolderOf(AFileName);
  try {
    ReplaceFileContents(AFileName, ABytes);
  } catch (...) {
    // Innermost first, because a parent is empty only once the folder inside it is gone. The
    // original exception then goes on to the caller.
    for (auto It = Created.rbegin(); It != Created.rend(); ++It) RemoveEmptyFolder(*It);
    throw;
  }
}

}  // namespace eeb

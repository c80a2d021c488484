#include "eeb/uFileOutput.h"

#include "eeb/uEEBErrors.h"
#include "eeb/uPath.h"
#include "eeb/uSystem.h"

namespace eeb {

void CreateFolderOf(const std::string& AFileName) {
  const std::string Folder = FolderPart(AFileName);
  if (Folder.empty()) throw Exception("Unable to create directory");
  CreateFolders(Folder);  // a failure shows when the file is created
}

void WriteFileReplacing(const std::string& AFileName, std::string_view ABytes) {
  ReplaceFileContents(AFileName, ABytes);
}

}  // namespace eeb

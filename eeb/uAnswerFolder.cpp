#include "eeb/uAnswerFolder.h"

#include <cstddef>
#include <string_view>

#include "eeb/uPath.h"
#include "eeb/uText.h"

namespace eeb {

namespace {

// Enough of a court's file number to recognise it; keeps folder names far below the systems' limits.
constexpr std::size_t FileNumberChars = 64;
constexpr std::size_t MessageIdChars = 8;
constexpr std::string_view FolderWithoutName = "antwort";

// Letters, digits, "_" and "-"; every run of other characters becomes one "_". Never starts with "-" or "_",
// so that no folder name reads as an option.
std::string Reduced(std::string_view AText) {
  std::string R;
  bool Gap = false;
  for (const char C : AText) {
    const bool Kept =
        (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z') || (C >= '0' && C <= '9') || C == '_' || C == '-';
    if (!Kept) {
      Gap = true;
      continue;
    }
    if (R.empty() && (C == '_' || C == '-')) continue;
    if (Gap && !R.empty()) R += '_';
    Gap = false;
    R += C;
  }
  while (!R.empty() && (R.back() == '_' || R.back() == '-')) R.pop_back();
  return R;
}

}  // namespace

std::string AnswerFolderName(const TEEBRequestData& AData) {
  const std::string FileNumber = Reduced(Utf8Left(AData.AktenzeichenAbsenderHin, FileNumberChars));
  const std::string Id = Reduced(Utf8Left(AData.OriginalOwnMessageID, MessageIdChars));
  if (FileNumber.empty() && Id.empty()) return std::string(FolderWithoutName);
  return NoDeviceName(FileNumber.empty() || Id.empty() ? FileNumber + Id : FileNumber + "_" + Id);
}

}  // namespace eeb

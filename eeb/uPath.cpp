/*
 * Takes paths apart and builds new ones purely as text, without looking at the disk. FolderPart
 * and FileNamePart cut after the same last separator, so the two results put together give the
 * path again. PathSeparators comes from the system's own source file.
 */
#include "eeb/uPath.h"

#include <algorithm>
#include <filesystem>

#include "eeb/uSystem.h"

namespace eeb {

std::string FolderPart(std::string_view APath) {
  const auto Slash = APath.find_last_of(PathSeparators);
  return Slash == std::string_view::npos ? std::string() : std::string(APath.substr(0, Slash + 1));
}

std::string_view FileNamePart(std::string_view APath) {
  const auto Separator = APath.find_last_of(PathSeparators);
  return Separator == std::string_view::npos ? APath : APath.substr(Separator + 1);
}

std::string ReportFileNameFor(std::string_view AXmlFile) {
  const std::size_t NameStart = AXmlFile.size() - FileNamePart(AXmlFile).size();
  const std::size_t Dot = AXmlFile.find_last_of('.');
  // A dot before the name belongs to a folder: "/a.b/antwort" has its dot at 2 and its name at 5,
  // so it becomes "/a.b/antwort.pdf", while "/a/x.y.xml" becomes "/a/x.y.pdf".
  if (Dot == std::string_view::npos || Dot < NameStart) return std::string(AXmlFile) + ".pdf";
  return std::string(AXmlFile.substr(0, Dot + 1)) + "pdf";
}

std::string JoinPath(std::string_view AFolder, std::string_view AName) {
  std::string R(AFolder);
  const auto Last = AFolder.find_last_of(PathSeparators);
  if (Last != std::string_view::npos && Last + 1 == AFolder.size()) return R.append(AName);
  // Repeats the separator the folder already uses, so a path isn't mixed.
  R += Last != std::string_view::npos ? AFolder[Last] : static_cast<char>(std::filesystem::path::preferred_separator);
  return R.append(AName);
}

std::string NoDeviceName(std::string_view AName) {
  // The stem ends at the first dot, so "NUL.tar.gz" is caught too.
  const std::size_t StemEnd = std::min(AName.find('.'), AName.size());
  std::string_view Stem = AName.substr(0, StemEnd);
  // Windows also takes "CON " and "CON .txt" for the device.
  while (!Stem.empty() && Stem.back() == ' ') Stem.remove_suffix(1);
  // Folds only the stem, so ADevice must be in capitals.
  const auto Is = [&](std::string_view ADevice) {
    return Stem.size() == ADevice.size() && std::equal(Stem.begin(), Stem.end(), ADevice.begin(), [](char A, char B) {
             return (A >= 'a' && A <= 'z' ? static_cast<char>(A - 'a' + 'A') : A) == B;
           });
  };
  constexpr std::string_view Plain[] = {"CON", "PRN", "AUX", "NUL"};
  constexpr std::string_view Numbered[] = {"COM", "LPT"};
  constexpr std::size_t NumberedLength = 4;
  bool Reserved = std::ranges::any_of(Plain, Is);
  // Exactly four characters: "COM1" is reserved, "COM10" is not.
  if (Stem.size() == NumberedLength && Stem.back() >= '0' && Stem.back() <= '9')
    Reserved =
        Reserved || std::ranges::any_of(Numbered, [&](std::string_view D) { return Is(std::string(D) + Stem.back()); });
  if (!Reserved) return std::string(AName);
  // Keeps the extension: "con.txt" becomes "con_.txt".
  return std::string(AName.substr(0, StemEnd)) + "_" + std::string(AName.substr(StemEnd));
}

}  // namespace eeb

#include "eeb/uPath.h"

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
  if (Dot == std::string_view::npos || Dot < NameStart) return std::string(AXmlFile) + ".pdf";
  return std::string(AXmlFile.substr(0, Dot + 1)) + "pdf";
}

std::string JoinPath(std::string_view AFolder, std::string_view AName) {
  std::string R(AFolder);
  const auto Last = AFolder.find_last_of(PathSeparators);
  if (Last != std::string_view::npos && Last + 1 == AFolder.size()) return R.append(AName);
  R += Last != std::string_view::npos ? AFolder[Last] : static_cast<char>(std::filesystem::path::preferred_separator);
  return R.append(AName);
}

}  // namespace eeb

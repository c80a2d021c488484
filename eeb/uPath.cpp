#include "eeb/uPath.h"

namespace eeb {

std::string FolderPart(std::string_view APath) {
  const auto Slash = APath.find_last_of('/');
  return Slash == std::string_view::npos ? std::string() : std::string(APath.substr(0, Slash + 1));
}

}  // namespace eeb

#pragma once

#include <string>
#include <string_view>

namespace eeb {

// The folder part of a path up to and including its last "/", or "" when it names no folder.
std::string FolderPart(std::string_view APath);

}  // namespace eeb

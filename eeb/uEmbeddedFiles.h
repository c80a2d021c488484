#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace eeb {

// A file the build compiled into the library.
struct TEmbeddedFile {
  const char* Name = nullptr;
  const unsigned char* Data = nullptr;
  std::size_t Size = 0;
  std::string_view Text() const { return {reinterpret_cast<const char*>(Data), Size}; }
};

// The XJustiz schema files the return message is validated against, named "<version folder>/<file>".
extern const TEmbeddedFile XJustizSchemaFiles[];
extern const std::size_t XJustizSchemaFilesCount;
inline std::span<const TEmbeddedFile> BuiltInSchemaFiles() { return {XJustizSchemaFiles, XJustizSchemaFilesCount}; }

}  // namespace eeb

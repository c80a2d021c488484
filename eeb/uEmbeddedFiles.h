#pragma once

#include <cstddef>
#include <string_view>

namespace eeb {

// A file the build compiled into the library.
struct TEmbeddedFile {
  const char* Name = nullptr;
  const unsigned char* Data = nullptr;
  std::size_t Size = 0;
  std::string_view Text() const { return {reinterpret_cast<const char*>(Data), Size}; }
};

// The XJustiz 3.6.2 schema files the return message is validated against, by file name.
extern const TEmbeddedFile XJustizSchemaFiles[];
extern const std::size_t XJustizSchemaFilesCount;

}  // namespace eeb

#pragma once

// What only the register on a server offers: an existing register file moved into it.

#include <cstddef>
#include <string>

namespace eeb {

struct TRegisterImport {
  std::size_t Imported = 0;
  std::size_t AlreadyThere = 0;  // rows with an answer id the server's register holds already
};

// Copies every row of the register file AFile into the register on the server AUri in one transaction,
// each replaced row naming its successor as before; rows imported before are left out, so importing
// twice adds nothing. The file is only read. Throws ERegisterError.
TRegisterImport ImportRegisterFile(const std::string& AFile, const std::string& AUri);

}  // namespace eeb

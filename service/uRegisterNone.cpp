// A build without the register: front ends ask RegisterBuiltIn and never open one.

#include "eeb/uRegister.h"

namespace eeb {

std::string RegisterLocation(const std::string&) { return {}; }

std::unique_ptr<TRegister> OpenRegister(const std::string&) {
  throw ERegisterError("Diese Ausgabe von Tandor eEB führt kein Antwortregister.");
}

}  // namespace eeb

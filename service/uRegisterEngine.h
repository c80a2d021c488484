#pragma once

// What an engine of the register offers beyond the interface every user sees.

#include <functional>
#include <memory>
#include <string>

#include "service/uRegister.h"

namespace eeb {

class TRegisterEngine : public TRegister {
public:
  // Decides each row left being written by a writer that ended; nothing while a writer is at work.
  virtual void SettleUnfinished(const std::function<TSettled(const TRegisterRow&)>& ADecide) = 0;
};

// The schema version this program writes; an engine refuses a register of a later one.
inline constexpr int RegisterSchemaVersion = 1;

std::string NewerRegisterMessage(const std::string& ALocation, long long AVersion);

std::unique_ptr<TRegisterEngine> OpenSqliteRegister(const std::string& APath);
// The register on a PostgreSQL server (a postgresql:// address); built where libpq is found.
std::unique_ptr<TRegisterEngine> OpenServerRegister(const std::string& AUri);

}  // namespace eeb

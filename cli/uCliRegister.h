#pragma once

// The commands that read the register: register lists its rows, pending the court's requests in folders
// that have none.

#include "cli/uCliCommands.h"

namespace eeb::cli {

int RunRegister(const TWords& AWords, const TCliContext& AContext);
int RunPending(const TWords& AWords, const TCliContext& AContext);

}  // namespace eeb::cli

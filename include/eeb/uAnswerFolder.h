#pragma once

#include <string>

#include "eeb/uEEBRecords.h"

namespace eeb {

// The folder of its own that an answer to AData goes into, as every front end proposes it: the court's file
// number and the first eight characters of its message id, reduced to letters, digits, "_" and "-".
std::string AnswerFolderName(const TEEBRequestData& AData);

}  // namespace eeb

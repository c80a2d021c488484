#pragma once

// The court's requests still open: those in folders that ask for an eEB and have no answer in the register.

#include <string>
#include <vector>

#include "eeb/uEEBAnswer.h"
#include "eeb/uRegister.h"

namespace eeb {

struct TPendingRequest {
  std::string File;
  TEEBRequest Request;
};

struct TPendingScan {
  std::vector<TPendingRequest> Open;    // in the order of their paths
  std::vector<std::string> Unreadable;  // "file: why", for files and folders that could not be read
};

// Every *.xml and *.zip file in AFiles (files as they are, folders with all their subfolders) that is a
// court's request for an eEB without an answer in ARegister. Answers, other messages and messages asking
// no eEB are left out. Throws ERegisterError when the register cannot be read.
TPendingScan PendingRequests(const std::vector<std::string>& AFiles, TRegister& ARegister);

// Whole days from the request's creation to AToday; -1 when the request names no day.
long long DaysOpen(const TEEBRequest& ARequest, TDateTime AToday);

}  // namespace eeb

#pragma once

#include <QString>

// What an administrator fixed for every user of the machine. On Windows these are the values of the
// policy key HKEY_LOCAL_MACHINE\Software\Policies\Tandor\tandor_eeb (the MSI's public properties
// ANSWERSFOLDER and REGISTERFILE write them, a group policy may too); they come before the user's own
// settings. Elsewhere nothing is fixed.
namespace eeb {

struct TAdminPolicy {
  QString AnswersFolder;  // empty: each user chooses
  QString RegisterFile;   // empty: each user chooses
};

// The policy key of Windows' registry, as Qt's native settings name it.
QString AdminPolicyKey();

// The values fixed now; a value that is missing or empty is not fixed.
TAdminPolicy ReadAdminPolicy();

}  // namespace eeb

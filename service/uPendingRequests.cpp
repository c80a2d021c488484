/*
 * Turns a mixed list of files and folders into the requests that the register holds no answer for.
 * Folders are expanded into files whose names fit, each file is read, and the message ids of the
 * requests found go to the register in a single query. Files and folders that cannot be read are
 * reported beside the result, so one bad file does not stop the scan.
 */
#include "eeb/uPendingRequests.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "eeb/uFileInput.h"
#include "eeb/uSystem.h"
#include "eeb/uText.h"
#include "eeb/uMailboxZip.h"

namespace eeb {

namespace {

namespace fs = std::filesystem;

// The name must be longer than the extension, so a file called just ".xml" does not count.
bool MayHoldRequest(std::string_view AName) {
  constexpr std::string_view Xml = ".xml";
  return (AName.size() > Xml.size() && SameTextAscii(AName.substr(AName.size() - Xml.size()), Xml)) ||
         IsZipFileName(AName);
}

void Collect(const std::string& AFolder, std::vector<std::string>& AFiles, std::vector<std::string>& AUnreadable) {
  std::error_code Ec;
  std::vector<std::string> Found;
  // The error code keeps the walk from throwing: a failed step ends the loop, and what was found
  // before it is kept.
  for (fs::recursive_directory_iterator It(NativePath(AFolder), Ec), End; !Ec && It != End; It.increment(Ec)) {
    std::error_code Ignored;
    if (!It->is_directory(Ignored) && MayHoldRequest(Utf8Path(It->path().filename())))
      Found.push_back(Utf8Path(It->path()));
  }
  if (Ec) AUnreadable.push_back(AFolder + ": " + Ec.message());
  // Directory order is unspecified; sorting each folder by itself makes the result repeatable and
  // keeps the order of the arguments.
  std::sort(Found.begin(), Found.end());
  AFiles.insert(AFiles.end(), Found.begin(), Found.end());
}

}  // namespace

TPendingScan PendingRequests(const std::vector<std::string>& AFiles, TRegister& ARegister) {
  TPendingScan R;
  std::vector<std::string> Files;
  // A file named directly is taken whatever its name; only a folder's contents are filtered.
  for (const std::string& F : AFiles) {
    if (IsFolder(F))
      Collect(F, Files, R.Unreadable);
    else
      Files.push_back(F);
  }
  std::vector<TPendingRequest> Requests;
  for (const std::string& F : Files) {
    try {
      Requests.push_back({F, ReadRequest(F)});
    } catch (const Exception& E) {
      const TEEBErrorKind K = E.Kind();
      if (K == TEEBErrorKind::ekNoEEBRequested || K == TEEBErrorKind::ekAlreadyAnAnswer ||
          K == TEEBErrorKind::ekNotAnXJustizMessage)
        continue;  // not a request waiting for an answer
      R.Unreadable.push_back(F + ": " + E.what());
    }
  }
  std::vector<std::string> Ids;
  for (const TPendingRequest& P : Requests) Ids.push_back(P.Request.Data.OriginalOwnMessageID);
  // The answers match Requests by index, so Requests must not change before the loop below.
  const std::vector<bool> Answered = ARegister.Answered(Ids);
  for (std::size_t I = 0; I < Requests.size(); ++I)
    if (!Answered[I]) R.Open.push_back(std::move(Requests[I]));
  return R;
}

long long DaysOpen(const TEEBRequest& ARequest, TDateTime AToday) {
  const std::string& Created = ARequest.Data.ErstellungszeitpunktHin;
  // The time of day is cut off: created on the 1st at 23:50 and asked on the 4th at 08:00 gives 3.
  // A date that cannot be parsed gives -1.
  const std::optional<TDateTime> Day = ParseIsoDate(std::string_view(Created).substr(0, IsoDateLength));
  return Day ? std::llround(DateOf(AToday) - *Day) : -1;
}

}  // namespace eeb

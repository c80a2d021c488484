/*
 * Stamps a run from a single clock reading, so local and UTC time agree.
 */
#include "eeb/uEEBRun.h"

#include "eeb/uEEBResponseWriter.h"

namespace eeb {

TEEBRun NewRun() {
  TEEBRun Run;
  Run.CreatedAt = NowLocal();
  Run.CreatedAtUtc = LocalToUtc(Run.CreatedAt);
  Run.MessageID = NeueNachrichtenID();
  return Run;
}

}  // namespace eeb

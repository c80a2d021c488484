#pragma once

// Everything of the eEB message service under the name callers have always used: records, request reader,
// return-message writer, service (the one answer's read, check and create, and the one-call wrapper). The
// library's declared interface is include/eeb/; this header also reaches into the library's own headers.
#include "eeb/uDateTime.h"
#include "eeb/uEEBErrors.h"
#include "eeb/uEEBRecords.h"
#include "eeb/uEEBRequestReader.h"
#include "eeb/uEEBResponseWriter.h"
#include "eeb/uEEBRun.h"
#include "eeb/uText.h"
#include "eeb/uXJustiz.h"
#include "eeb/uEEBAnswer.h"
#include "eeb/uEEBResponseService.h"

#pragma once

// Everything of the eEB message service: records, request reader, return-message writer, service (the one
// answer's read, check and create, and the one-call wrapper).
#include "eeb/uDateTime.h"
#include "eeb/uEEBErrors.h"
#include "eeb/uEEBRecords.h"
#include "eeb/uEEBRequestReader.h"
#include "eeb/uEEBResponseWriter.h"
#include "eeb/uEEBRun.h"
#include "eeb/uText.h"
#include "eeb/uXJustiz.h"
#include "service/uEEBAnswer.h"
#include "service/uEEBResponseService.h"

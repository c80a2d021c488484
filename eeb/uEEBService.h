#pragma once

// Everything of the eEB message service: records, request reader, return-message writer, service.
#include "eeb/uDateTime.h"
#include "eeb/uEEBErrors.h"
#include "eeb/uEEBRecords.h"
#include "eeb/uEEBRequestReader.h"
#include "eeb/uEEBResponseWriter.h"
#include "eeb/uEEBRun.h"
#include "eeb/uText.h"
#include "eeb/uXJustiz.h"
#include "service/uEEBResponseService.h"

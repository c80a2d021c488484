#pragma once

// The service lives in service/, above both the message and the report; this name stays for its callers.
#include "service/uEEBResponseService.h"

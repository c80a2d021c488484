#pragma once

// Everything of the PDF report under the name callers have always used: writer, code-list look-up and
// display texts, report. The library's declared interface is include/eeb/.
#include "eeb/uCodeList.h"
#include "eeb/uEEBReport.h"
#include "pdf/uSimplePdf.h"

#pragma once

// Everything of the PDF report: writer, code-list look-up and display texts, report.
#include "pdf/uCodeList.h"
#include "pdf/uEEBReport.h"
#include "pdf/uSimplePdf.h"

#include "pdf/uEEBReport.h"

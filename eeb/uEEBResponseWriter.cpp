#include "eeb/uEEBResponseWriter.h"

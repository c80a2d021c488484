#include "eeb/uEEBResponseService.h"

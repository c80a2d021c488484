#include "pdf/uCodeList.h"

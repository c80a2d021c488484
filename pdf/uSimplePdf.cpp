#include "pdf/uSimplePdf.h"

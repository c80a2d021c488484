#include "eeb/uEEBRequestReader.h"

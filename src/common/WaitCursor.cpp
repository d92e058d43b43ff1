#include "common/WaitCursor.h"

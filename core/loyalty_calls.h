// Moved to core/wiring/loyalty_wiring.h; this forward lasts until the callers that still name the old
// path are updated.
#pragma once

#include "core/wiring/loyalty_wiring.h"

// Moved to core/wiring/held_order_wiring.h; this forward lasts until the callers that still name the old
// path are updated.
#pragma once

#include "core/wiring/held_order_wiring.h"

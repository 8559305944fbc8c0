// The order family's names for the frame's call helpers (`frame/calls.h`): answers of the core's
// port calls handled while their receiver lives, a group of calls awaited together, and the error
// of a failed reply.
#pragma once

#include "frame/calls.h"

namespace velto::ui::order {

using frame::Done;
using frame::failure_of;
using frame::finish;
using frame::Join;
using frame::when;

}  // namespace velto::ui::order

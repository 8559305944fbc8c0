// The keyed list model of the kit (design_system/keyed_rows.h), as the frame's models name it.
#pragma once

#include "design_system/keyed_rows.h"

namespace velto::ui::frame {

using ::velto::ui::KeyedListModel;

}  // namespace velto::ui::frame

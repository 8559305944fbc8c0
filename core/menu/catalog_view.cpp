#include "core/menu/catalog_view.h"

#include <mutex>

#include "core/core.h"

namespace velto {

void invalidate_catalog_view(Core& core) {
  std::lock_guard lock(core.catalog_view_mutex);
  core.catalog_view.reset();
}

}  // namespace velto

/*
 * Guards a shared pointer with a lock; a reader holding a view keeps it alive after invalidation.
 */
#include "core/menu/catalog_view.h"

namespace velto::menu {

std::shared_ptr<const CatalogView> CatalogSlot::get() const {
  std::lock_guard lock(mutex_);
  return view_;
}

void CatalogSlot::set(std::shared_ptr<const CatalogView> view) {
  std::lock_guard lock(mutex_);
  view_ = std::move(view);
}

void CatalogSlot::invalidate() { set(nullptr); }

}  // namespace velto::menu

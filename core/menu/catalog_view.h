// The cached view of the menu catalog that the core keeps between catalog changes.
//
// Minimal version: the view is declared only and the slot that holds it; its builder
// (load_menu_items) arrives with the menu and catalog area. invalidate() drops the cached view so
// the next reader builds it again.
#pragma once

#include <memory>
#include <mutex>

namespace velto::menu {

struct CatalogView;

// The one cached catalog view of a core. Thread-safe; the mutex is held only to copy or replace
// the pointer, never while a view is built.
class CatalogSlot {
 public:
  std::shared_ptr<const CatalogView> get() const;
  void set(std::shared_ptr<const CatalogView> view);
  void invalidate();

 private:
  mutable std::mutex mutex_;  // guards view_
  std::shared_ptr<const CatalogView> view_;
};

}  // namespace velto::menu

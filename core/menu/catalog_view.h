// The cached view of the menu catalog that the core keeps between catalog changes.
//
// Minimal version: the catalog view is declared only; its builder (load_menu_items) arrives with
// the menu and catalog area. invalidate_catalog_view drops the cached view so the next reader
// builds it again.
#pragma once

namespace velto {

struct CatalogView;
class Core;

void invalidate_catalog_view(Core& core);

}  // namespace velto

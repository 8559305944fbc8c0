// Tests of the menu area: a store whose kv table is out of reach, so that every catalog read
// fails as a broken store's would ("db: no such table: kv"), and back again.
// Also a core on the manual clock whose store holds the catalog entries a test writes, and a way to
// make every later read of them fail as the database fails it.
#pragma once

#include <gtest/gtest.h>

#include "core/store/store.h"
#include "core/store/store_lock.h"

namespace velto::menu::test {

inline void hide_kv_table(store::Store& store) {
  ASSERT_TRUE(store.store_lock().conn().exec("ALTER TABLE kv RENAME TO kv_hidden"));
}

inline void restore_kv_table(store::Store& store) {
  ASSERT_TRUE(store.store_lock().conn().exec("ALTER TABLE kv_hidden RENAME TO kv"));
}

}  // namespace velto::menu::test
#include "core/core_test_fixture.h"
#include "core/menu/catalog_keys.h"

namespace velto::test {

class MenuFixture : public CoreFixture {
 protected:
  store::Store& store() { return core->store(); }

  // Every later kv read fails ("db: no such table: kv"); the store stays open.
  void break_kv_reads() {
    auto locked = core->store().store_lock();
    ASSERT_TRUE(locked.conn().exec("ALTER TABLE kv RENAME TO kv_gone"));
  }
};

}  // namespace velto::test

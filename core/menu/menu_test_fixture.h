// The menu area's tests: a core on the manual clock whose store holds the catalog entries a test
// writes, and a way to make every later read of them fail as the database fails it.
#pragma once

#include <gtest/gtest.h>

#include "core/core_test_fixture.h"
#include "core/menu/catalog_keys.h"
#include "core/store/store.h"

namespace velto::test {

class MenuFixture : public CoreFixture {
 protected:
  store::Store& store() { return core->store(); }

  // Every later kv read fails ("db: no such table: kv"); the store stays open.
  void break_kv_reads() {
    auto locked = core->store().store_lock();
    ASSERT_TRUE(locked.conn().exec("ALTER TABLE kv RENAME TO kv_gone"));
  }
  // Undoes break_kv_reads.
  void mend_kv_reads() {
    auto locked = core->store().store_lock();
    ASSERT_TRUE(locked.conn().exec("ALTER TABLE kv_gone RENAME TO kv"));
  }
};

}  // namespace velto::test

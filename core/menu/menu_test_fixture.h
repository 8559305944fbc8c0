// Tests of the menu area: a store whose kv table is out of reach, so that every catalog read
// fails as a broken store's would ("db: no such table: kv"), and back again.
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

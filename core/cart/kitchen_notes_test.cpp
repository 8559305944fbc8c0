/*
 * Checks the kitchen notes through the CartEnv calls and compares the raw kv text, so the stored
 * format is tested along with the behaviour. Some tests put text straight into the entry to try
 * forms the setters would not write. Others cover concurrent writers and a note that outlives its
 * line.
 */
#include "core/cart/kitchen_notes.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "core/cart/add_item.h"
#include "core/cart/cart_keys.h"
#include "core/cart/line_changes.h"
#include "core/cart/cart_test_fixture.h"

namespace velto::cart {
namespace {

class KitchenNotesTest : public test::CartFixture {
 protected:
  // The marker keeps a missing entry apart from one that holds empty text, which is what a cleared
  // order note looks like.
  std::string kv(std::string_view key) { return entry(key).value_or("<none>"); }
  // Reads the row's stamp from the table itself, since comparing the text alone cannot show a
  // write that stored the same text again.
  std::string kv_stamp(std::string_view key) {
    auto locked = store->store_lock();
    auto row = locked.conn().query_one<std::string>("SELECT updated_at FROM kv WHERE k=?1", key);
    return row ? *row : std::string("<none>");
  }
};

TEST_F(KitchenNotesTest, OrderNoteIsTrimmedAndBlankIsNone) {
  ASSERT_TRUE(cart_set_kitchen_note(env(), "", "  no onions  "));
  EXPECT_EQ(kv("cart:kitchen_note"), "no onions");
  EXPECT_EQ(cart_kitchen_note(env(), "").value(), "no onions");
  // Blank comes in three forms: spaces, no value, and an ideographic space with a tab. The last
  // would get through a trim that knows ASCII white space alone.
  for (std::optional<std::string_view> blank : {std::optional<std::string_view>("   "),
                                                std::optional<std::string_view>(), std::optional<std::string_view>("\u3000\t")}) {
    ASSERT_TRUE(cart_set_kitchen_note(env(), "", blank));
    EXPECT_EQ(kv("cart:kitchen_note"), "");
    EXPECT_EQ(cart_kitchen_note(env(), "").value(), std::nullopt);
  }
  // A table's note lives under its own key and leaves the table list alone.
  ASSERT_TRUE(cart_set_kitchen_note(env(), "12", "extra hot"));
  EXPECT_EQ(kv("cart:kitchen_note@table:12"), "extra hot");
  EXPECT_EQ(kv("cart:context_tables"), "<none>");
}

TEST_F(KitchenNotesTest, LineNotesSetClearAndReadLeniently) {
  ASSERT_TRUE(cart_set_line_kitchen_note(env(), "", "A", " extra hot "));
  ASSERT_TRUE(cart_set_line_kitchen_note(env(), "", "B|Large||", "no foam"));
  EXPECT_EQ(kv("cart:kitchen_notes"), R"({"A":"extra hot","B|Large||":"no foam"})");
  ASSERT_TRUE(cart_set_line_kitchen_note(env(), "", "A", "  "));
  EXPECT_EQ(kv("cart:kitchen_notes"), R"({"B|Large||":"no foam"})");

  // The first three texts do not read (no object, a number as a note, trailing characters), so
  // setting B leaves B alone in the entry. The fourth reads despite the outer spaces, and the
  // second A wins.
  struct Case {
    const char* stored;
    const char* after_setting_b;
  } cases[] = {
      {"[]", R"({"B":"x"})"},
      {R"({"A":5})", R"({"B":"x"})"},
      {R"({"A":"a"} x)", R"({"B":"x"})"},
      {R"( {"A":"a","A":"last"} )", R"({"A":"last","B":"x"})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    // Written past the notes code, because the setters store neither broken text nor a repeated
    // key.
    ASSERT_TRUE(store->kv_set("cart:kitchen_notes", c.stored));
    ASSERT_TRUE(cart_set_line_kitchen_note(env(), "", "B", "x"));
    EXPECT_EQ(kv("cart:kitchen_notes"), c.after_setting_b);
  }

  ASSERT_TRUE(cart_clear_all_kitchen_notes(env(), ""));
  EXPECT_EQ(kv("cart:kitchen_notes"), "{}");
  EXPECT_EQ(kv("cart:kitchen_note"), "");
}

TEST_F(KitchenNotesTest, MovingANoteKeepsAnExistingOneAndWritesNothingWithoutOne) {
  struct Case {
    const char* before;
    const char* after;  // null: the entry is not written
  } cases[] = {
      {R"({"A":"a"})", R"({"B":"a"})"},
      {R"({"A":"a","B":"b"})", R"({"B":"b"})"},
      {R"({"C":"c"})", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before);
    ASSERT_TRUE(store->kv_set("cart:kitchen_notes", c.before));
    clock.advance(std::chrono::seconds(1));  // a write would change the entry's stamp
    const std::string stamp_before = kv_stamp("cart:kitchen_notes");
    // Moving a note has no CartEnv form, so the test opens the transaction itself through
    // change_cart.
    ASSERT_TRUE(change_cart(lock, *store, [](const CartConn& db) { return move_line_kitchen_note(db, "", "A", "B"); }));
    if (c.after) {
      EXPECT_EQ(kv("cart:kitchen_notes"), c.after);
    } else {
      EXPECT_EQ(kv("cart:kitchen_notes"), c.before);
      EXPECT_EQ(kv_stamp("cart:kitchen_notes"), stamp_before);
    }
  }
}

// Notes set at once on different lines all stay: each read-change-write holds the cart lock.
TEST_F(KitchenNotesTest, NotesSetAtOnceAreAllKept) {
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i) {
    // i is captured by value because the loop goes on changing it while the threads run. Without
    // the lock, two threads could load the same map and the later write would drop the other's
    // note, leaving fewer than 8.
    threads.emplace_back([this, i] {
      EXPECT_TRUE(cart_set_line_kitchen_note(env(), "", "L" + std::to_string(i), "note " + std::to_string(i)));
    });
  }
  for (std::thread& t : threads) t.join();
  auto notes = read_cart(*store, [](const CartConn& db) { return load_line_kitchen_notes(db, ""); });
  ASSERT_TRUE(notes.has_value());
  EXPECT_EQ(notes->size(), 8u);
}

TEST_F(KitchenNotesTest, ANoteComesBackWithItsRestoredLine) {
  ASSERT_TRUE(add_item_to_cart(env(), "", "latte", "Latte", 3000));
  // The same item on table 12 gives a line with the same key in another cart; the last check shows
  // that the note does not reach it.
  ASSERT_TRUE(add_item_to_cart(env(), "12", "latte", "Latte", 3000));
  ASSERT_TRUE(cart_set_line_kitchen_note(env(), "", "latte", "extra hot"));
  ASSERT_TRUE(remove_cart_line(env(), "", "latte"));
  // The note is still stored at this point, but with no line there is no view to carry it.
  EXPECT_TRUE(cart_lines_with_notes(env(), "").value().empty());
  ASSERT_TRUE(restore_removed_lines(env(), ""));
  const auto views = cart_lines_with_notes(env(), "").value();
  ASSERT_EQ(views.size(), 1u);
  EXPECT_EQ(views[0].kitchen_note, "extra hot");
  EXPECT_EQ(cart_lines_with_notes(env(), "12").value().at(0).kitchen_note, std::nullopt);  // another context
}

}  // namespace
}  // namespace velto::cart

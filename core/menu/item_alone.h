// read_item_alone: what a built menu of one locale would hold for one item and a few add-ons, read
// from the cached catalog lists for those alone, so that a caller needing one item's answer does not
// build the whole menu first.
//
// It answers exactly as a menu built by build_shared_menu (shared_menu.h) for the same locale from
// the same entries would:
//   - `item`: the view of the first readable, not deleted element of "catalog:menu_items" whose id
//     is exactly `item_id` (menu_item_view.h), as find_menu_item of the menu gives it; none when no
//     element gives it. Its `image_path` stays none and its add-on slots are as stored: a built menu
//     fills the one and may empty the others from the unified document, and readers of one item's
//     sizes and optional fields never look at either.
//   - `addons`: for each id of `addon_ids`, in order, the view of the menu's first add-on with
//     exactly that id (the first readable element of "catalog:addons" of it), or none.
//   - fails where the build fails: a store failure reading either list or "catalog:categories", a
//     list that is no JSON array, a categories text that does not read.
// Every element is checked as the build reads it, and only the elements whose id may be an asked
// one are parsed into values and read: an object element whose "id" is one string naming another
// UUID is only checked. What that check finds of a list (its verdict, where each element stands and
// the id it names) is kept in `indexes` with the exact text it was found in, so a later read of the
// same text compares the bytes and parses the candidates alone; a changed text is checked afresh.
// Beside each index is the store's tag of the write that stored its text (Store::kv_get_tagged),
// read with the text: while the entry's tag is still that one the text is not read again at all.
// An index is also kept in the store beside its list, under the same tag (Store::kv_spans_put):
// a read that finds none in memory (as after a start) takes the stored one of the entry's current
// tag and reads only the candidates' bytes out of the stored text (Store::kv_read_ranges), neither
// the rest of the text nor an index of it kept in memory; stored spans that do not fit the text
// are not used, and the text is then read and checked whole.
//
// prepare_item_indexes makes those indexes of the stored lists now, for a thread other than the
// UI's to call right after it wrote a list, and keeps each in the store: a later read_item_alone
// of the same texts then checks nothing whole, in this run and in the runs after it. A text already
// indexed is only compared; an absent entry or a store failure leaves its index as it was (the read
// meets the same and answers as it would have). Never fails. With `only_missing` (a start's
// indexing of what an earlier run stored with no index kept beside it) a list that already has an
// index in memory is left alone, also when one is put while its text is being checked: a writer
// that indexed its newer text meanwhile is never replaced by the older one; an entry written
// before the store kept tags is given one first.
//
// item_indexes_kept: whether every stored list has its index kept in the store under its current
// tag, so that a start has nothing to index (false also when the store cannot say).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "core/menu/addon_item_view.h"
#include "core/menu/menu_item_view.h"

namespace velto::store {
class Store;
}  // namespace velto::store

namespace velto::menu {

// Where the elements of one list text stand: by the id an element names (its lower-case hyphenated
// form), and those read whole (`others`), each in list order. Made only of a text that reads.
struct ListIndex {
  struct Span {
    std::size_t at = 0;
    std::size_t size = 0;
  };
  struct Named {
    std::array<char, 36> id{};
    Span span;
  };
  std::string text;
  std::optional<VeltoError> error;  // the text's failure to read as a list
  std::vector<Named> named;         // by id, then in list order
  std::vector<Span> others;
};

// The indexes of "catalog:menu_items" and "catalog:addons" last found, each with the write tag of
// its text (none when the entry had none). Thread-safe; a copy handed out stays valid while a newer
// one replaces it.
class ItemAloneIndexes {
 public:
  struct Kept {
    std::shared_ptr<const ListIndex> index;
    std::optional<std::int64_t> tag;
  };
  std::shared_ptr<const ListIndex> get(std::size_t which) const { return get_tagged(which).index; }
  Kept get_tagged(std::size_t which) const;
  void put(std::size_t which, std::shared_ptr<const ListIndex> index, std::optional<std::int64_t> tag);
  // Puts `index` only when the list has none; true when put.
  bool put_if_empty(std::size_t which, std::shared_ptr<const ListIndex> index, std::optional<std::int64_t> tag);

 private:
  mutable std::mutex mutex_;
  Kept lists_[2];  // GUARDED_BY(mutex_)
};

struct ItemAlone {
  std::optional<MenuItemView> item;
  std::vector<std::optional<AddonItemView>> addons;  // one per asked id
};

void prepare_item_indexes(store::Store& store, ItemAloneIndexes& indexes, bool only_missing = false);
bool item_indexes_kept(store::Store& store);

Result<ItemAlone> read_item_alone(store::Store& store, ItemAloneIndexes& indexes, std::string_view locale,
                                  std::string_view item_id, std::span<const std::string> addon_ids);

}  // namespace velto::menu

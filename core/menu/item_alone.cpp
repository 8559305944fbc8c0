#include "core/menu/item_alone.h"

#include <memory>
#include <utility>

#include "base/json/error.h"
#include "base/json/reader.h"
#include "base/uuid.h"
#include "core/menu/catalog_keys.h"
#include "core/menu/category_view.h"
#include "core/menu/full_addon.h"
#include "core/store/store.h"

namespace velto::menu {

namespace {

constexpr std::size_t kItems = 0;
constexpr std::size_t kAddons = 1;

// The lower-case hyphenated id an object element's one "id" member names, or none when the element
// may name another (not an object, no "id", more than one, not a string, not a UUID): such an
// element is read whole. Checks the element as read_value would and leaves the reader after it.
bool check_element(json::TextReader& r, std::optional<std::string>& id) {
  id.reset();
  if (r.peek() != json::Token::object) return r.check_value();
  json::TextReader::ObjectState st;
  if (!r.begin_object(st)) return false;
  int ids = 0;
  std::optional<std::string> named;
  for (;;) {
    bool more = false;
    std::string_view key;
    if (!r.next_key(st, more, key)) return false;
    if (!more) break;
    if (key == "id" && r.peek() == json::Token::string) {
      ++ids;
      std::string_view text;
      if (!r.read_string(text)) return false;
      auto parsed = Uuid::parse(text);
      named = parsed ? std::optional<std::string>(parsed->to_string()) : std::nullopt;
      continue;
    }
    if (key == "id") ++ids;
    if (!r.check_value()) return false;
  }
  if (ids == 1) id = std::move(named);
  return true;
}

// The index of a list text: every element checked, with the same failure as for_each_json_value.
ListIndex index_list(std::string text) {
  ListIndex index;
  index.text = std::move(text);
  json::TextReader r(index.text);
  auto failed = [&] {
    index.error = json::to_velto_error(r.take_error());
    index.by_id.clear();
    index.others.clear();
    return std::move(index);
  };
  const json::Token t = r.peek();
  if (t == json::Token::error) return failed();
  if (t != json::Token::array) {
    r.invalid_type("a sequence");
    return failed();
  }
  json::TextReader::ArrayState st;
  if (!r.begin_array(st)) return failed();
  for (;;) {
    bool more = false;
    if (!r.next_element(st, more)) return failed();
    if (!more) break;
    const json::TextReader::Mark start = r.mark();
    std::optional<std::string> id;
    if (!check_element(r, id)) return failed();
    const ListIndex::Span span{static_cast<std::size_t>(start - index.text.data()),
                               static_cast<std::size_t>(r.mark() - start)};
    if (id) {
      index.by_id[std::move(*id)].push_back(span);
    } else {
      index.others.push_back(span);
    }
  }
  if (!r.finish()) return failed();
  return index;
}

// The list's index, from `indexes` when made of this very text; kept with the text's tag.
std::shared_ptr<const ListIndex> index_of(ItemAloneIndexes& indexes, std::size_t which, store::TaggedText text) {
  if (auto kept = indexes.get_tagged(which); kept.index && kept.index->text == text.text) {
    if (kept.tag != text.tag) indexes.put(which, kept.index, text.tag);
    return kept.index;
  }
  auto made = std::make_shared<const ListIndex>(index_list(std::move(text.text)));
  indexes.put(which, made, text.tag);
  return made;
}

// The index of the stored list, null when the entry is absent: the kept one without reading the
// text while the entry's write tag is still the kept index's.
Result<std::shared_ptr<const ListIndex>> current_index(store::Store& store, ItemAloneIndexes& indexes,
                                                       std::size_t which, std::string_view key) {
  if (auto kept = indexes.get_tagged(which); kept.index && kept.tag && store.kv_write_tag(key) == kept.tag) {
    return kept.index;
  }
  auto text = store.kv_get_tagged(key);
  if (!text) return std::unexpected(std::move(text.error()));
  if (!*text) return nullptr;
  return index_of(indexes, which, std::move(**text));
}

// Calls `read(element)` with the parsed elements that may have this id, in list order, until it
// returns true.
template <class Read>
void read_candidates(const ListIndex& index, std::string_view id, Read&& read) {
  static const std::vector<ListIndex::Span> kNone;
  const auto found = index.by_id.find(std::string(id));
  const std::vector<ListIndex::Span>& named = found == index.by_id.end() ? kNone : found->second;
  auto a = named.begin();
  auto b = index.others.begin();
  while (a != named.end() || b != index.others.end()) {
    const bool take_a = b == index.others.end() || (a != named.end() && a->at < b->at);
    const ListIndex::Span span = take_a ? *a++ : *b++;
    auto element = json::parse(std::string_view(index.text).substr(span.at, span.size));
    if (element && read(*element)) return;  // the element was checked with the list: it parses
  }
}

}  // namespace

ItemAloneIndexes::Kept ItemAloneIndexes::get_tagged(std::size_t which) const {
  std::lock_guard lock(mutex_);
  return which < 2 ? lists_[which] : Kept{};
}

void ItemAloneIndexes::put(std::size_t which, std::shared_ptr<const ListIndex> index, std::optional<std::int64_t> tag) {
  Kept dropped;  // released after the unlock
  std::lock_guard lock(mutex_);
  if (which < 2) dropped = std::exchange(lists_[which], Kept{std::move(index), tag});
}

bool ItemAloneIndexes::put_if_empty(std::size_t which, std::shared_ptr<const ListIndex> index,
                                    std::optional<std::int64_t> tag) {
  std::lock_guard lock(mutex_);
  if (which >= 2 || lists_[which].index) return false;
  lists_[which] = Kept{std::move(index), tag};
  return true;
}

void prepare_item_indexes(store::Store& store, ItemAloneIndexes& indexes, bool only_missing) {
  for (const auto& [which, list] : {std::pair{kItems, key::menu_items}, std::pair{kAddons, key::addons}}) {
    if (only_missing && indexes.get(which)) continue;
    auto text = store.kv_get_tagged(list);
    if (!text || !*text) continue;
    if (only_missing) {
      const std::optional<std::int64_t> tag = (*text)->tag;
      (void)indexes.put_if_empty(which, std::make_shared<const ListIndex>(index_list(std::move((*text)->text))), tag);
    } else {
      (void)index_of(indexes, which, std::move(**text));
    }
  }
}

Result<ItemAlone> read_item_alone(store::Store& store, ItemAloneIndexes& indexes, std::string_view locale,
                                  std::string_view item_id, std::span<const std::string> addon_ids) {
  ItemAlone out;
  out.addons.resize(addon_ids.size());

  auto items = current_index(store, indexes, kItems, key::menu_items);
  if (!items) return std::unexpected(std::move(items.error()));
  if (const std::shared_ptr<const ListIndex>& index = *items) {
    if (index->error) return std::unexpected(*index->error);
    read_candidates(*index, item_id, [&](const json::Value& element) {
      auto view = menu_item_of(element, locale);
      if (!view || view->id != item_id) return false;
      out.item = std::move(*view);
      return true;
    });
  }

  // The build fails on categories it cannot read, so this answer does too.
  auto categories_text = store.kv_get(key::categories);
  if (!categories_text) return std::unexpected(std::move(categories_text.error()));
  if (*categories_text) {
    auto categories = read_categories(**categories_text);
    if (!categories) return std::unexpected(std::move(categories.error()));
  }

  auto addons = current_index(store, indexes, kAddons, key::addons);
  if (!addons) return std::unexpected(std::move(addons.error()));
  if (const std::shared_ptr<const ListIndex>& index = *addons) {
    if (index->error) return std::unexpected(*index->error);
    for (std::size_t i = 0; i < addon_ids.size(); ++i) {
      read_candidates(*index, addon_ids[i], [&](const json::Value& element) {
        auto addon = read_full_addon(element);
        if (!addon || addon->id.to_string() != addon_ids[i]) return false;
        out.addons[i] = addon_item_view(*addon, locale);
        return true;
      });
    }
  }
  return out;
}

}  // namespace velto::menu

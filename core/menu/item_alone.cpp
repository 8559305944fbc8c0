#include "core/menu/item_alone.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string_view>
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

bool id_before(const ListIndex::Named& a, const ListIndex::Named& b) {
  const int c = std::memcmp(a.id.data(), b.id.data(), a.id.size());
  return c < 0 || (c == 0 && a.span.at < b.span.at);
}

// The index of a list text: every element checked, with the same failure as for_each_json_value.
ListIndex index_list(std::string text) {
  ListIndex index;
  index.text = std::move(text);
  json::TextReader r(index.text);
  auto failed = [&] {
    index.error = json::to_velto_error(r.take_error());
    index.named.clear();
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
    if (id && id->size() == ListIndex::Named{}.id.size()) {
      ListIndex::Named named{.span = span};
      std::memcpy(named.id.data(), id->data(), named.id.size());
      index.named.push_back(named);
    } else {
      index.others.push_back(span);
    }
  }
  if (!r.finish()) return failed();
  std::sort(index.named.begin(), index.named.end(), id_before);
  return index;
}

// An index as the store keeps it beside its list (Store::kv_spans_put), little-endian: "VIX1", the
// text's size, the counts of named elements and of others (8 bytes each), then each named element
// (its 36-character id, where it stands, its size) in the index's order and each other (where, size).
constexpr char kSpansMagic[4] = {'V', 'I', 'X', '1'};

void put_u64(std::vector<std::uint8_t>& out, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

std::uint64_t get_u64(const std::uint8_t* at) {
  std::uint64_t v = 0;
  for (int i = 0; i < 8; ++i) v |= static_cast<std::uint64_t>(at[i]) << (8 * i);
  return v;
}

std::vector<std::uint8_t> spans_of(const ListIndex& index) {
  std::vector<std::uint8_t> out;
  out.reserve(28 + index.named.size() * 52 + index.others.size() * 16);
  out.insert(out.end(), std::begin(kSpansMagic), std::end(kSpansMagic));
  put_u64(out, index.text.size());
  put_u64(out, index.named.size());
  put_u64(out, index.others.size());
  for (const ListIndex::Named& n : index.named) {
    out.insert(out.end(), n.id.begin(), n.id.end());
    put_u64(out, n.span.at);
    put_u64(out, n.span.size);
  }
  for (const ListIndex::Span& o : index.others) {
    put_u64(out, o.at);
    put_u64(out, o.size);
  }
  return out;
}

// The index of `text` from its kept spans; none when they do not fit it (another size, a span past
// its end, named elements out of order, a short or long record).
// The text is taken only when they fit.
std::optional<ListIndex> index_from_spans(std::string& text, std::span<const std::uint8_t> spans) {
  if (spans.size() < 28 || std::memcmp(spans.data(), kSpansMagic, 4) != 0) return std::nullopt;
  const std::uint64_t size = get_u64(spans.data() + 4);
  const std::uint64_t named = get_u64(spans.data() + 12);
  const std::uint64_t others = get_u64(spans.data() + 20);
  if (size != text.size() || named > spans.size() / 52 || others > spans.size() / 16 ||
      spans.size() != 28 + named * 52 + others * 16) {
    return std::nullopt;
  }
  ListIndex index;
  const auto fits = [&](const ListIndex::Span& s) { return s.at <= size && s.size <= size - s.at; };
  const std::uint8_t* at = spans.data() + 28;
  index.named.resize(named);
  for (ListIndex::Named& n : index.named) {
    std::memcpy(n.id.data(), at, n.id.size());
    n.span = {get_u64(at + 36), get_u64(at + 44)};
    at += 52;
    if (!fits(n.span)) return std::nullopt;
  }
  if (!std::is_sorted(index.named.begin(), index.named.end(), id_before)) return std::nullopt;
  index.others.resize(others);
  for (ListIndex::Span& o : index.others) {
    o = {get_u64(at), get_u64(at + 8)};
    at += 16;
    if (!fits(o)) return std::nullopt;
  }
  index.text = std::move(text);
  return index;
}

// The index of a stored list's text: from the spans kept beside it under the text's tag, else a
// check of the whole text.
std::shared_ptr<const ListIndex> made_index(store::Store& store, std::string_view key, store::TaggedText text) {
  if (text.tag) {
    if (auto spans = store.kv_spans_get(key, *text.tag); spans && *spans) {
      if (auto kept = index_from_spans(text.text, **spans)) return std::make_shared<const ListIndex>(std::move(*kept));
      // Spans that do not fit: the text is checked after all.
    }
  }
  return std::make_shared<const ListIndex>(index_list(std::move(text.text)));
}

// The list's index, from `indexes` when made of this very text; kept with the text's tag.
std::shared_ptr<const ListIndex> index_of(store::Store& store, ItemAloneIndexes& indexes, std::size_t which,
                                          std::string_view key, store::TaggedText text) {
  if (auto kept = indexes.get_tagged(which); kept.index && kept.index->text == text.text) {
    if (kept.tag != text.tag) indexes.put(which, kept.index, text.tag);
    return kept.index;
  }
  const std::optional<std::int64_t> tag = text.tag;
  auto made = made_index(store, key, std::move(text));
  indexes.put(which, made, tag);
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
  return index_of(store, indexes, which, key, std::move(**text));
}

// Calls `read(element)` with the parsed elements that may have this id, in list order, until it
// returns true.
template <class Read>
void read_candidates(const ListIndex& index, std::string_view id, Read&& read) {
  const auto id_of = [](const ListIndex::Named& n) { return std::string_view(n.id.data(), n.id.size()); };
  auto a = std::lower_bound(index.named.begin(), index.named.end(), id,
                            [&](const ListIndex::Named& n, std::string_view v) { return id_of(n) < v; });
  const auto a_end = std::find_if(a, index.named.end(), [&](const ListIndex::Named& n) { return id_of(n) != id; });
  auto b = index.others.begin();
  while (a != a_end || b != index.others.end()) {
    const bool take_a = b == index.others.end() || (a != a_end && a->span.at < b->at);
    const ListIndex::Span span = take_a ? (a++)->span : *b++;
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
    if (only_missing) (void)store.kv_tag_untagged(list);
    auto text = store.kv_get_tagged(list);
    if (!text || !*text) continue;
    const std::optional<std::int64_t> tag = (*text)->tag;
    std::shared_ptr<const ListIndex> index;
    if (only_missing) {
      index = made_index(store, list, std::move(**text));
      (void)indexes.put_if_empty(which, index, tag);
    } else {
      index = index_of(store, indexes, which, list, std::move(**text));
    }
    if (tag && !index->error && store.kv_spans_missing(list)) (void)store.kv_spans_put(list, *tag, spans_of(*index));
  }
}

bool item_indexes_kept(store::Store& store) {
  return !store.kv_spans_missing(key::menu_items) && !store.kv_spans_missing(key::addons);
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

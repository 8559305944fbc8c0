#include "core/menu/item_alone.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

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

// The index of kept spans, without its text, and the size of the text they were found in; none
// when they do not fit that size (a span past its end, named elements out of order, a short or long
// record).
std::optional<std::pair<std::size_t, ListIndex>> index_of_spans(std::span<const std::uint8_t> spans) {
  if (spans.size() < 28 || std::memcmp(spans.data(), kSpansMagic, 4) != 0) return std::nullopt;
  const std::uint64_t size = get_u64(spans.data() + 4);
  const std::uint64_t named = get_u64(spans.data() + 12);
  const std::uint64_t others = get_u64(spans.data() + 20);
  if (named > spans.size() / 52 || others > spans.size() / 16 || spans.size() != 28 + named * 52 + others * 16) {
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
  return std::pair{static_cast<std::size_t>(size), std::move(index)};
}

// The index of `text` from its kept spans; none when they do not fit it. The text is taken only
// when they fit.
std::optional<ListIndex> index_from_spans(std::string& text, std::span<const std::uint8_t> spans) {
  auto kept = index_of_spans(spans);
  if (!kept || kept->first != text.size()) return std::nullopt;
  kept->second.text = std::move(text);
  return std::move(kept->second);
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

// Where the elements that may have this id stand, in list order: those that name it, and those
// read whole.
std::vector<ListIndex::Span> candidate_spans(const ListIndex& index, std::string_view id) {
  const auto id_of = [](const ListIndex::Named& n) { return std::string_view(n.id.data(), n.id.size()); };
  auto a = std::lower_bound(index.named.begin(), index.named.end(), id,
                            [&](const ListIndex::Named& n, std::string_view v) { return id_of(n) < v; });
  const auto a_end = std::find_if(a, index.named.end(), [&](const ListIndex::Named& n) { return id_of(n) != id; });
  auto b = index.others.begin();
  std::vector<ListIndex::Span> out;
  while (a != a_end || b != index.others.end()) {
    const bool take_a = b == index.others.end() || (a != a_end && a->span.at < b->at);
    out.push_back(take_a ? (a++)->span : *b++);
  }
  return out;
}

// Calls `read(i, element)` with the parsed elements of an indexed text that may have ids[i], for
// each i, in list order, until it returns true; fails as the text's read as a list did.
template <class Read>
Result<void> read_indexed(const ListIndex& index, std::span<const std::string_view> ids, Read& read) {
  if (index.error) return std::unexpected(*index.error);
  for (std::size_t i = 0; i < ids.size(); ++i) {
    for (const ListIndex::Span& span : candidate_spans(index, ids[i])) {
      auto element = json::parse(std::string_view(index.text).substr(span.at, span.size));
      if (element && read(i, *element)) break;  // the element was checked with the list: it parses
    }
  }
  return {};
}

// The same from the spans kept in the store under the list's current write, with the candidates'
// bytes read out of the stored text alone (no text of the list in memory, as after a start): false
// when the list has no spans of its current write that fit its text, or was written meanwhile.
// Spans are kept only of a text that reads as a list.
template <class Read>
Result<bool> read_stored_candidates(store::Store& store, std::string_view key, std::span<const std::string_view> ids,
                                    Read& read) {
  const auto kept = store.kv_spans_current(key);
  if (!kept) return false;
  const auto index = index_of_spans(kept->spans);
  if (!index) return false;
  std::vector<store::ByteRange> ranges;
  std::vector<std::size_t> first(ids.size() + 1);  // ids[i]'s candidates: ranges [first[i], first[i + 1])
  for (std::size_t i = 0; i < ids.size(); ++i) {
    first[i] = ranges.size();
    for (const ListIndex::Span& span : candidate_spans(index->second, ids[i])) ranges.push_back({span.at, span.size});
  }
  first[ids.size()] = ranges.size();
  auto pieces = store.kv_read_ranges(key, kept->tag, index->first, ranges);
  if (!pieces) return std::unexpected(std::move(pieces.error()));
  if (!*pieces) return false;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    for (std::size_t j = first[i]; j < first[i + 1]; ++j) {
      auto element = json::parse((**pieces)[j]);
      if (element && read(i, *element)) break;
    }
  }
  return true;
}

// Calls `read(i, element)` with the parsed elements of the stored list that may have ids[i], for
// each i, in list order, until it returns true; nothing when the entry is absent. From the kept
// index while the entry's write tag is still its one, else from the spans kept in the store, else
// from the whole text, then kept in `indexes` with its tag.
template <class Read>
Result<void> read_list(store::Store& store, ItemAloneIndexes& indexes, std::size_t which, std::string_view key,
                       std::span<const std::string_view> ids, Read&& read) {
  if (auto kept = indexes.get_tagged(which); kept.index && kept.tag && store.kv_write_tag(key) == kept.tag) {
    return read_indexed(*kept.index, ids, read);
  }
  auto stored = read_stored_candidates(store, key, ids, read);
  if (!stored) return std::unexpected(std::move(stored.error()));
  if (*stored) return {};
  auto text = store.kv_get_tagged(key);
  if (!text) return std::unexpected(std::move(text.error()));
  if (!*text) return {};
  return read_indexed(*index_of(store, indexes, which, key, std::move(**text)), ids, read);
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

  const std::string_view item_ids[] = {item_id};
  auto items = read_list(store, indexes, kItems, key::menu_items, item_ids, [&](std::size_t, const json::Value& e) {
    auto view = menu_item_of(e, locale);
    if (!view || view->id != item_id) return false;
    out.item = std::move(*view);
    return true;
  });
  if (!items) return std::unexpected(std::move(items.error()));

  // The build fails on categories it cannot read, so this answer does too.
  auto categories_text = store.kv_get(key::categories);
  if (!categories_text) return std::unexpected(std::move(categories_text.error()));
  if (*categories_text) {
    auto categories = read_categories(**categories_text);
    if (!categories) return std::unexpected(std::move(categories.error()));
  }

  const std::vector<std::string_view> ids(addon_ids.begin(), addon_ids.end());
  auto addons = read_list(store, indexes, kAddons, key::addons, ids, [&](std::size_t i, const json::Value& e) {
    auto addon = read_full_addon(e);
    if (!addon || addon->id.to_string() != addon_ids[i]) return false;
    out.addons[i] = addon_item_view(*addon, locale);
    return true;
  });
  if (!addons) return std::unexpected(std::move(addons.error()));
  return out;
}

}  // namespace velto::menu

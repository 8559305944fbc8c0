// ParsedMemo<T>: the records a few stored texts read as, kept by their text.
//
// Reading a stored text into records is a pure function of the text, so a text met again (an
// entry read after this process wrote it, or read a second time) is taken from here instead of
// parsed again; nothing kept can go stale, whoever wrote the store. A few texts, the most recent
// first, behind a mutex; one memo per record type, shared by every store of the process.
//
// remember() is for a writer that has the records its text was written from: the text must read
// back as exactly those records, which holds for every record text the json writer makes except
// one holding a text that is not UTF-8 (the reader refuses it); such a text is not kept.
//
// take() is for a change that replaces the text it read: it answers the records to change, the
// kept ones themselves when nothing outside the memo shares them (their entry goes: its text is
// being replaced), else a copy. The kept records are made as mutable objects for this.
#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/json.h"
#include "core/text/utf8.h"

namespace velto::cart {

template <class T>
class ParsedMemo {
 public:
  // The records `text` reads as (json::from_json); none when it does not read as a T.
  std::shared_ptr<const T> read(std::string text) {
    if (auto known = find(text)) return known;
    auto value = json::from_json<T>(text);
    if (!value) return nullptr;
    std::shared_ptr<const T> shared = std::make_shared<T>(std::move(*value));
    keep(std::move(text), shared);
    return shared;
  }

  // The records `text` reads as, to change; none when it does not read as a T.
  std::optional<T> take(std::string text) {
    std::shared_ptr<const T> known;
    {
      std::lock_guard lock(mu_);
      const auto it = std::ranges::find(entries_, std::string_view(text), &Entry::text);
      if (it != entries_.end()) {
        // Shared by nobody else, and none can share it while the lock is held.
        if (it->value.use_count() == 1) {
          std::optional<T> out(std::move(*std::const_pointer_cast<T>(it->value)));
          entries_.erase(it);
          return out;
        }
        known = it->value;
      }
    }
    if (known) return *known;
    auto value = json::from_json<T>(text);
    if (!value) return std::nullopt;
    return std::move(*value);
  }

  // Keeps `value` as what `text`, just written from it, reads as.
  void remember(std::string text, const T& value) {
    if (text::is_valid_utf8(text)) keep(std::move(text), std::make_shared<T>(value));
  }
  // The same for records the writer hands over; answers them shared.
  std::shared_ptr<const T> remember(std::string text, T&& value) {
    std::shared_ptr<const T> shared = std::make_shared<T>(std::move(value));
    if (text::is_valid_utf8(text)) keep(std::move(text), shared);
    return shared;
  }

 private:
  static constexpr std::size_t kKept = 8;
  struct Entry {
    std::string text;
    std::shared_ptr<const T> value;
  };

  std::shared_ptr<const T> find(std::string_view text) {
    std::lock_guard lock(mu_);
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      if (entries_[i].text != text) continue;
      const auto at = entries_.begin() + static_cast<std::ptrdiff_t>(i);
      std::rotate(entries_.begin(), at, at + 1);
      return entries_.front().value;
    }
    return nullptr;
  }

  void keep(std::string text, std::shared_ptr<const T> value) {
    std::lock_guard lock(mu_);
    std::erase_if(entries_, [&](const Entry& e) { return e.text == text; });
    entries_.insert(entries_.begin(), Entry{std::move(text), std::move(value)});
    if (entries_.size() > kKept) entries_.resize(kKept);
  }

  std::mutex mu_;
  std::vector<Entry> entries_;
};

}  // namespace velto::cart

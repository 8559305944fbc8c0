#include "core/sync/pull_reply.h"

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/json/reader.h"
#include "base/json/record.h"
#include "base/json/writer.h"

namespace velto::sync {
namespace {

VeltoError decode_error(const json::Error& error) { return json::to_velto_error(error, "decode: "); }

VeltoError decode_error(std::string message) { return VeltoError::internal("decode: " + std::move(message)); }

std::string_view trim_right(const char* from, const char* to) {
  while (to > from && json::detail::is_space(to[-1])) --to;
  return {from, static_cast<std::size_t>(to - from)};
}

// The members of one object as raw value texts, a later duplicate replacing the earlier one; keys
// in escaped form are refused. With `whole`, nothing but whitespace may follow the object.
Result<std::map<std::string, std::string_view>> raw_members(std::string_view text, bool whole) {
  json::TextReader r(text);
  std::map<std::string, std::string_view> out;
  if (r.peek() != json::Token::object) {
    if (r.error().message.empty()) r.invalid_type("a JSON object");
    return fail(decode_error(r.error()));
  }
  json::TextReader::ObjectState st;
  if (!r.begin_object(st)) return fail(decode_error(r.error()));
  auto before_key = r.mark();
  for (;;) {
    bool more = false;
    std::string_view key;
    if (!r.next_key(st, more, key)) return fail(decode_error(r.error()));
    if (!more) break;
    auto at = r.mark();
    if (std::string_view(before_key, static_cast<std::size_t>(at - before_key)).find('\\') != std::string_view::npos) {
      return fail(decode_error("a key in escaped form"));
    }
    std::string name(key);
    if (!r.skip_value()) return fail(decode_error(r.error()));
    auto after = r.mark();
    out[std::move(name)] = trim_right(at, after);
    before_key = after;
  }
  if (whole && !r.finish()) return fail(decode_error(r.error()));
  return out;
}

// "data": an object whose members are arrays; each element kept as its raw text.
Result<PageRows> page_rows(std::string_view text) {
  auto members = raw_members(text, true);
  if (!members) return fail(std::move(members.error()));
  PageRows rows;
  for (auto& [type, raw] : *members) {
    json::TextReader r(raw);
    if (r.peek() != json::Token::array) {
      if (r.error().message.empty()) r.invalid_type("an array of rows");
      return fail(decode_error(r.error()));
    }
    json::TextReader::ArrayState st;
    if (!r.begin_array(st)) return fail(decode_error(r.error()));
    std::vector<std::string_view> list;
    for (;;) {
      bool more = false;
      if (!r.next_element(st, more)) return fail(decode_error(r.error()));
      if (!more) break;
      auto at = r.mark();
      if (!r.skip_value()) return fail(decode_error(r.error()));
      list.push_back(trim_right(at, r.mark()));
    }
    rows[type] = std::move(list);
  }
  return rows;
}

// The page's members as raw_members gives them, but "changes" read as the page's changes in the
// same pass and left out of the members (read after finding where it ends, each change would be
// walked twice). None where the two-pass read is to decide: a page that does not read, a key in
// escaped form, "changes" not an array of changes or given twice.
struct OnePass {
  std::map<std::string, std::string_view> members;
  std::optional<std::vector<api::PullChange>> changes;
};

std::optional<OnePass> read_in_one_pass(std::string_view body) {
  json::TextReader r(body);
  if (r.peek() != json::Token::object) return std::nullopt;
  json::TextReader::ObjectState st;
  if (!r.begin_object(st)) return std::nullopt;
  OnePass out;
  auto before_key = r.mark();
  for (;;) {
    bool more = false;
    std::string_view key;
    if (!r.next_key(st, more, key)) return std::nullopt;
    if (!more) break;
    auto at = r.mark();
    if (std::string_view(before_key, static_cast<std::size_t>(at - before_key)).find('\\') != std::string_view::npos) {
      return std::nullopt;
    }
    if (key == "changes") {
      if (out.changes || r.peek() != json::Token::array) return std::nullopt;
      if (!json::Codec<std::vector<api::PullChange>>::read(r, out.changes.emplace())) return std::nullopt;
    } else {
      std::string name(key);
      if (!r.skip_value()) return std::nullopt;
      out.members[std::move(name)] = trim_right(at, r.mark());
    }
    before_key = r.mark();
  }
  if (!r.finish()) return std::nullopt;
  return out;
}

// The page from its top-level members (raw texts).
Result<PullPage> decode_members(std::map<std::string, std::string_view> members) {
  PullPage out;
  if (auto data = members.find("data"); data != members.end()) {
    if (data->second != "null") {
      auto rows = page_rows(data->second);
      if (!rows) return fail(std::move(rows.error()));
      out.rows = std::move(*rows);
    }
    members.erase(data);
  }
  std::string text = "{";
  bool first = true;
  for (const auto& [key, raw] : members) {
    if (!first) text += ',';
    first = false;
    json::append_quoted(text, key);
    text += ':';
    text += raw;
  }
  text += '}';
  auto page = json::from_json<api::PullResponse>(text);
  if (!page) return fail(decode_error(page.error()));
  out.page = std::move(*page);
  return out;
}

}  // namespace

Result<PullPage> decode_pull_response(std::string_view body) {
  if (auto read = read_in_one_pass(body)) {
    auto page = decode_members(std::move(read->members));
    if (page) {
      if (read->changes) page->page.changes = std::move(read->changes);
      return page;
    }
  }
  auto members = raw_members(body, true);
  if (!members) return fail(std::move(members.error()));
  return decode_members(std::move(*members));
}

}  // namespace velto::sync

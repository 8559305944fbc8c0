// Test support for the cloud record tests: reading one document by both roads (text and parsed
// value) and checking that they agree, and building a record's array form from its object form.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "base/json/json.h"

namespace velto::api::test {

// Reads `text` as a T from text and, when the text parses, from its parsed value; expects the same
// record, or a failure with the same message (the value road's without a position). Returns the
// text road's result. Not for documents the two roads tell apart by design: a key given twice
// (the parser keeps the last value) and a too-long array ("trailing characters" from text).
template <class T>
json::JsonResult<T> read_both(std::string_view text) {
  auto from_text = json::from_json<T>(text);
  auto parsed = json::parse(text);
  if (!parsed) return from_text;
  auto from_value = json::from_value<T>(*parsed);
  EXPECT_EQ(from_value.has_value(), from_text.has_value())
      << "text: " << (from_text ? "ok" : from_text.error().display())
      << "; value: " << (from_value ? "ok" : from_value.error().display());
  if (from_text && from_value) {
    EXPECT_TRUE(*from_value == *from_text) << "the two roads read different records";
  } else if (!from_text && !from_value) {
    EXPECT_EQ(from_value.error().message, from_text.error().message);
    EXPECT_EQ(from_value.error().kind, from_text.error().kind);
    EXPECT_FALSE(from_value.error().has_position);
  }
  return from_text;
}

// The error's message without position, or "ok".
template <class T>
std::string failure(const json::JsonResult<T>& r) {
  return r ? std::string("ok") : r.error().message;
}

// `object_text` with `key` set to the JSON text `value`, or removed when `value` is null; written
// back compact, keys in byte order.
inline std::string with_member(std::string_view object_text, std::string_view key, const char* value) {
  auto object = json::parse(object_text);
  EXPECT_TRUE(object.has_value());
  if (!object) return {};
  if (value == nullptr) object->as_object()->erase(key);
  else object->set(std::string(key), *json::parse(value));
  return json::to_string(*object);
}

// The first `count` values of a T given as an object, in T's declaration order, as array text (a
// key the object lacks gives null).
template <class T>
std::string array_form(std::string_view object_text, std::size_t count = json::field_count<T>()) {
  auto object = json::parse(object_text);
  EXPECT_TRUE(object.has_value());
  if (!object) return {};
  json::Array values;
  for (std::size_t i = 0; i < count; ++i) {
    const json::Value* v = object->find(json::detail::RecordTable<T>::names[i]);
    values.push_back(v != nullptr ? *v : json::Value());
  }
  return json::to_string(json::Value(std::move(values)));
}

}  // namespace velto::api::test

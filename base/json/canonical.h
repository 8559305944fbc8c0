// Canonical JSON text without building a Value.
//
// The canonical text of a document is what to_string(*parse(text)) prints: compact, object
// keys in ascending unsigned byte order at every level (a key given more than once keeps its
// last value), strings escaped as the writer escapes them, integers as the 64-bit value they
// read as, doubles in the writer's shortest form. Stores that keep a document as text keep
// this form, so equal documents are equal bytes.
//
// is_canonical(text) answers true only when `text` parses and is byte for byte its own
// canonical text. It reads the text once, builds and allocates nothing, and may answer false
// for a canonical text in a form it does not judge (a double whose conversion it cannot
// settle); false therefore only means "not shown to be canonical": parse and print to know.
//
// canonicalize(text) returns the canonical text of a document that parses, built straight
// from the text: each object's members are written into one output buffer and put in key
// order when they closed; nothing is built per value. It returns nothing for text that does
// not parse, and may return nothing for a form it declines; nothing therefore means "take
// the slow road" (parse, and report the parse's error). Whenever it returns a text, that
// text is the one to_string(*parse(text)) prints.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/reader.h"

namespace velto::json {

bool is_canonical(std::string_view text);

// The byte after the value at p when that value's bytes are its canonical text (as is_canonical
// judges a whole text), with at most `max_open` containers open inside it at once; null when it is
// not shown to be. Whatever follows the value is not looked at: a reader that takes a value this
// answers for (within its own depth budget) takes those same bytes and refuses nothing in them.
const char* canonical_value_end(const char* p, const char* end, int max_open);

// canonical_value_end, keeping the spans of the value's own members, in their order, when it is an
// object shown canonical (so in key order, each key once); `members` is left empty otherwise. A
// reader of the text can then go straight to a member, and pass over the others without looking.
const char* canonical_value_end(const char* p, const char* end, int max_open, TopMembers& members);

std::optional<std::string> canonicalize(std::string_view text);

// The canonical text of `text` for a caller about to store it: `text` itself when it already is
// canonical, else its rewriting, kept in `scratch`; nothing where only parsing can decide.
std::optional<std::string_view> canonical_form(std::string_view text, std::string& scratch);

}  // namespace velto::json

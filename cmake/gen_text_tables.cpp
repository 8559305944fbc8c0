// Build-time generator of the text catalog's tables.
//
//   velto_gen_text_tables <catalog.tsv> <out.cpp>
//
// Reads the one data file of texts (header "key<TAB>en<TAB>ar<TAB>source", then one row per key,
// sorted by key bytes; "\n", "\t" and "\\" are the only escapes; an empty English field is an
// Arabic-only plural form) and writes the definitions of `catalog_text_en` and `catalog_text_ar`
// (core/text/text_tables.h): per language, entries sorted by key length then key bytes, with the
// first entry of each length, so a look-up is one index on the length and a binary search of the
// few keys of that length. Equal texts are stored once. A malformed file fails the build with the
// line at fault.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kMinKey = 6;
constexpr std::size_t kMaxKey = 48;

[[noreturn]] void fail(const std::string& path, std::size_t line, const std::string& why) {
  std::cerr << path << ":" << line << ": " << why << "\n";
  std::exit(1);
}

bool unescape(const std::string& field, std::string& out) {
  out.clear();
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] != '\\') {
      out += field[i];
      continue;
    }
    if (++i == field.size()) return false;
    switch (field[i]) {
      case 'n': out += '\n'; break;
      case 't': out += '\t'; break;
      case '\\': out += '\\'; break;
      default: return false;
    }
  }
  return true;
}

bool key_form(const std::string& key) {
  if (key.size() < kMinKey || key.size() > kMaxKey) return false;
  return std::all_of(key.begin(), key.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.';
  });
}

std::string literal(const std::string& bytes) {
  std::string out = "\"";
  for (const unsigned char c : bytes) {
    if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\' && c != '?') {
      out += static_cast<char>(c);
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\%03o", c);
      out += buf;
    }
  }
  return out + "\"";
}

struct Row {
  std::string key;
  std::size_t text;
};

// Sorted by key length, then bytes; `starts[len - kMinKey]` is the first row of that length.
void write_table(std::ostream& out, const char* name, std::vector<Row> rows) {
  std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
    return a.key.size() != b.key.size() ? a.key.size() < b.key.size() : a.key < b.key;
  });
  out << "constexpr Entry k" << name << "[] = {\n";
  for (const Row& r : rows) out << "    {" << literal(r.key) << ", " << r.text << "},\n";
  out << "};\n";
  out << "constexpr std::uint16_t k" << name << "Starts[] = {";
  std::size_t i = 0;
  for (std::size_t len = kMinKey; len <= kMaxKey + 1; ++len) {
    while (i < rows.size() && rows[i].key.size() < len) ++i;
    out << i << (len <= kMaxKey ? ", " : "");
  }
  out << "};\n\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: velto_gen_text_tables <catalog.tsv> <out.cpp>\n";
    return 2;
  }
  const std::string path = argv[1];
  std::ifstream in(path, std::ios::binary);
  if (!in) fail(path, 0, "cannot read");

  std::vector<std::string> texts;
  std::map<std::string, std::size_t> text_index;
  auto intern = [&](const std::string& text) {
    const auto [it, fresh] = text_index.emplace(text, texts.size());
    if (fresh) texts.push_back(text);
    return it->second;
  };

  std::vector<Row> english, arabic;
  std::string line, previous;
  std::size_t number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (number == 1) {
      if (line != "key\ten\tar\tsource") fail(path, number, "the header must be key, en, ar, source");
      continue;
    }
    std::vector<std::string> fields;
    std::stringstream split(line);
    for (std::string f; std::getline(split, f, '\t');) fields.push_back(f);
    if (!line.empty() && line.back() == '\t') fields.emplace_back();
    if (fields.size() != 4) fail(path, number, "a row has four fields");
    const std::string& key = fields[0];
    if (!key_form(key)) fail(path, number, "a key is 6 to 48 bytes of letters, digits, '_' and '.'");
    if (number > 2 && !(previous < key)) fail(path, number, "rows are sorted by key bytes, each key once");
    previous = key;
    const std::string& source = fields[3];
    if (source != "part" && source != "part-en" && source != "part-ar" && source != "authored") {
      fail(path, number, "the source is part, part-en, part-ar or authored");
    }
    std::string en, ar;
    if (!unescape(fields[1], en) || !unescape(fields[2], ar)) fail(path, number, "unknown escape");
    if (!en.empty()) english.push_back({key, intern(en)});
    if (!ar.empty()) arabic.push_back({key, intern(ar)});
  }
  if (english.size() > 0xffff || arabic.size() > 0xffff) fail(path, number, "too many keys");

  std::ostringstream out;
  out << "// Generated by cmake/gen_text_tables.cpp from assets/texts/catalog.tsv; do not edit.\n"
         "#include \"core/text/text_tables.h\"\n\n"
         "#include <algorithm>\n#include <cstdint>\n#include <cstring>\n\n"
         "namespace velto::text {\nnamespace {\n\n"
         "struct Entry {\n  const char* key;\n  std::uint16_t text;\n};\n\n"
         "constexpr std::string_view kTexts[] = {\n";
  for (const std::string& t : texts) out << "    {" << literal(t) << ", " << t.size() << "},\n";
  out << "};\n\n";
  write_table(out, "English", english);
  write_table(out, "Arabic", arabic);
  out << "template <std::size_t N, std::size_t S>\n"
         "std::string_view find(const Entry (&table)[N], const std::uint16_t (&starts)[S], std::string_view key) noexcept {\n"
         "  if (key.size() < " << kMinKey << " || key.size() > " << kMaxKey << ") return {};\n"
         "  const std::size_t len = key.size();\n"
         "  const Entry* first = table + starts[len - " << kMinKey << "];\n"
         "  const Entry* last = table + starts[len - " << kMinKey - 1 << "];\n"
         "  const Entry* it = std::lower_bound(first, last, key, [len](const Entry& e, std::string_view k) {\n"
         "    return std::memcmp(e.key, k.data(), len) < 0;\n"
         "  });\n"
         "  if (it == last || std::memcmp(it->key, key.data(), len) != 0) return {};\n"
         "  return kTexts[it->text];\n"
         "}\n\n"
         "}  // namespace\n\n"
         "std::string_view catalog_text_en(std::string_view key) noexcept { return find(kEnglish, kEnglishStarts, key); }\n"
         "std::string_view catalog_text_ar(std::string_view key) noexcept { return find(kArabic, kArabicStarts, key); }\n\n"
         "}  // namespace velto::text\n";

  // Rewrite only a changed file, so an unchanged catalog rebuilds nothing.
  const std::string text = out.str();
  {
    std::ifstream old(argv[2], std::ios::binary);
    std::stringstream current;
    current << old.rdbuf();
    if (old && current.str() == text) return 0;
  }
  std::ofstream file(argv[2], std::ios::binary | std::ios::trunc);
  file << text;
  return file ? 0 : 1;
}

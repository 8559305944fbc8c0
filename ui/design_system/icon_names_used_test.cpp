// Every icon name the UI's sources hand to an icon draws something, whichever of the kit's two icon
// items draws it: the names are read from the QML (the values of `glyph`, `icon` and the other
// properties named for a glyph or an icon, what a function named so returns, a `VeltoIcon`'s `name`)
// and from the C++ (a "glyph" or "icon" member given a literal), so an unknown name fails here at once.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QString>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "design_system/glyph_icon.h"
#include "design_system/icon_names.h"

namespace velto::ui {
namespace {

namespace fs = std::filesystem;

std::string file_text(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool ends_with_any(std::string_view text, std::initializer_list<std::string_view> tails) {
  for (std::string_view t : tails) {
    if (text.ends_with(t)) return true;
  }
  return false;
}
bool starts_with_any(std::string_view text, std::initializer_list<std::string_view> heads) {
  for (std::string_view h : heads) {
    if (text.starts_with(h)) return true;
  }
  return false;
}
std::string_view trimmed(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// The JavaScript expression from `pos`: up to a comma, semicolon or closing bracket at its own depth,
// or the end of a line that does not go on with "?" or ":".
std::string_view expression_at(std::string_view text, std::size_t pos) {
  int depth = 0;
  std::size_t i = pos;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '(' || c == '[' || c == '{') {
      ++depth;
    } else if (c == ')' || c == ']' || c == '}') {
      if (depth == 0) break;
      --depth;
    } else if ((c == ',' || c == ';') && depth == 0) {
      break;
    } else if (c == '\n' && depth == 0) {
      const std::string_view before = trimmed(text.substr(pos, i - pos));
      const std::string_view after = trimmed(text.substr(i + 1));
      if (!ends_with_any(before, {"?", ":", "||", "&&"}) && !starts_with_any(after, {"?", ":"})) break;
    }
  }
  return text.substr(pos, i - pos);
}

// The string literals an expression can come to: not those it compares with or passes to a call
// (a list's every item).
std::vector<std::string> outcomes(std::string_view expr) {
  std::vector<std::string> out;
  const bool list = trimmed(expr).starts_with('[');
  for (std::size_t i = 0; i < expr.size(); ++i) {
    if (expr[i] != '"') continue;
    std::size_t end = i + 1;
    while (end < expr.size() && expr[end] != '"') end += expr[end] == '\\' ? 2 : 1;
    if (end >= expr.size()) break;
    const std::string literal(expr.substr(i + 1, end - i - 1));
    const std::string_view before = trimmed(expr.substr(0, i));
    const std::string_view after = trimmed(expr.substr(end + 1));
    const bool operand = ends_with_any(before, {"===", "!==", "==", "!=", "(", ",", "["}) ||
                         starts_with_any(after, {"===", "!==", "==", "!=", ")", ","});
    if (!literal.empty() && (list || !operand)) out.push_back(literal);
    i = end;
  }
  return out;
}

// The body of the block that opens at `open` (just past its "{").
std::string_view block_at(std::string_view text, std::size_t open) {
  int depth = 1;
  std::size_t i = open;
  for (; i < text.size() && depth > 0; ++i) depth += text[i] == '{' ? 1 : text[i] == '}' ? -1 : 0;
  return text.substr(open, i - open - (depth == 0 ? 1 : 0));
}

using Uses = std::map<std::string, std::set<std::string>>;  // name -> where

void qml_names(const std::string& where, const std::string& text, Uses& uses) {
  const auto add = [&](std::string_view expr) {
    for (std::string& n : outcomes(expr)) uses[n].insert(where);
  };
  static const std::regex property(R"((?:^|[^\w.])((?:glyph|icon)s?|[a-z]\w*(?:Glyph|Icon)s?)\s*:\s*)");
  static const std::regex function(R"(function\s+\w*(?:glyph|icon|Glyph|Icon)\w*\s*\([^)]*\)\s*\{)");
  static const std::regex icon_item(R"(\bVeltoIcon\s*\{)");
  static const std::regex name(R"((?:^|[^\w.])name\s*:\s*)");
  static const std::regex returns(R"(\breturn\b)");
  for (auto m = std::sregex_iterator(text.begin(), text.end(), property); m != std::sregex_iterator(); ++m) {
    const std::size_t at = static_cast<std::size_t>(m->position(0) + m->length(0));
    if (std::string_view(text).substr(at).starts_with("function")) continue;
    add(expression_at(text, at));
  }
  for (auto m = std::sregex_iterator(text.begin(), text.end(), function); m != std::sregex_iterator(); ++m) {
    const std::string body(block_at(text, static_cast<std::size_t>(m->position(0) + m->length(0))));
    for (auto r = std::sregex_iterator(body.begin(), body.end(), returns); r != std::sregex_iterator(); ++r) {
      add(expression_at(body, static_cast<std::size_t>(r->position(0) + r->length(0))));
    }
  }
  for (auto m = std::sregex_iterator(text.begin(), text.end(), icon_item); m != std::sregex_iterator(); ++m) {
    const std::string body(block_at(text, static_cast<std::size_t>(m->position(0) + m->length(0))));
    for (auto r = std::sregex_iterator(body.begin(), body.end(), name); r != std::sregex_iterator(); ++r) {
      add(expression_at(body, static_cast<std::size_t>(r->position(0) + r->length(0))));
    }
  }
}

void cpp_names(const std::string& where, const std::string& text, Uses& uses) {
  // {QStringLiteral("glyph"), QStringLiteral("wifiOff")}, glyph = u"x", .icon = "x".
  static const std::regex member(
      R"re(QStringLiteral\("(?:glyph|icon)"\)\s*,\s*QStringLiteral\("([^"]+)"\))re"
      R"re(|\b(?:glyph|icon)\s*=\s*(?:QStringLiteral\(|u|u8)?"([^"]+)")re");
  for (auto m = std::sregex_iterator(text.begin(), text.end(), member); m != std::sregex_iterator(); ++m) {
    uses[(*m)[1].matched ? (*m)[1].str() : (*m)[2].str()].insert(where);
  }
}

// The names used by the UI's sources (tests aside: their names are fixtures).
Uses names_in_tree() {
  Uses uses;
  const fs::path root(VELTO_UI_SOURCE_DIR);
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(root)) {
    if (!e.is_regular_file()) continue;
    const std::string rel = fs::relative(e.path(), root).string();
    if (rel.find("qml_tests/") != std::string::npos || rel.find("qml_real_tests/") != std::string::npos ||
        rel.starts_with("tests/") || rel.starts_with("testdata/") || rel.find("/gen/") != std::string::npos ||
        rel.ends_with("_test.cpp")) {
      continue;
    }
    const std::string ext = e.path().extension().string();
    if (ext == ".qml") qml_names(rel, file_text(e.path()), uses);
    if (ext == ".cpp" || ext == ".h") cpp_names(rel, file_text(e.path()), uses);
  }
  return uses;
}

TEST(IconNamesUsed, TheReaderFindsNamesInEachPlaceTheyAreGiven) {
  Uses uses;
  qml_names("a.qml", R"(Item {
    function errorGlyph(key) {
        return key === "tables.history_offline" ? "wifi.slash"
             : key === "x" ? "lock" : "xmark.circle"
    }
    VeltoButton { glyph: canvas.big ? "expand" : "minus"; label: "Fit" }
    VeltoIcon { anchors.centerIn: parent; name: "fork.knife"; size: 28 }
    property var items: [{ key: "out", label: Texts.tr("cash.pay_out"), glyph: "arrowUpEnd" }]
    EmptyState { title: "t"; glyph: "clock.arrow.circlepath" }
    readonly property string stateIcon: tg.state === "held" ? "pause" : ""
    readonly property var glyphs: ["chevronBack", "cat.coffee"]
    Text { text: "fork"; objectName: "name" }
})",
            uses);
  cpp_names("a.cpp", R"({QStringLiteral("glyph"), QStringLiteral("wifiOff")}; c.icon = u"note.text";)", uses);
  std::set<std::string> found;
  for (const auto& [name, where] : uses) found.insert(name);
  EXPECT_EQ(found, (std::set<std::string>{"wifi.slash", "lock", "xmark.circle", "expand", "minus", "fork.knife",
                                          "arrowUpEnd", "clock.arrow.circlepath", "pause", "chevronBack",
                                          "cat.coffee", "wifiOff", "note.text"}));
}

TEST(IconNamesUsed, EveryIconNameTheUiUsesResolves) {
  const Uses uses = names_in_tree();
  ASSERT_GT(uses.size(), 100u) << "the reader found the tree's names";
  for (const auto& [name, where] : uses) {
    std::string places;
    for (const std::string& w : where) places += " " + w;
    EXPECT_TRUE(icon_resolves(QString::fromStdString(name))) << "\"" << name << "\" draws nothing; used in" << places;
  }
}

// Dark pixels of a 24-pixel glyph item drawn in black on white.
int ink_of(const QString& name, bool rtl = false) {
  VeltoGlyphIcon icon;
  icon.setGlyph(name);
  icon.setSize(24);
  icon.setWidth(24);
  icon.setHeight(24);
  icon.setGlyphColor(Qt::black);
  icon.setRtl(rtl);
  QImage image(24, 24, QImage::Format_ARGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  icon.paint(&painter);
  painter.end();
  int ink = 0;
  for (int y = 0; y < 24; ++y) {
    for (int x = 0; x < 24; ++x) ink += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
  }
  return ink;
}

// The glyph item behind buttons, chips, rows and segments draws an icon name as the icon item does:
// a built-in glyph by its own name or an alias, else the font's character.
TEST(IconNamesUsed, TheGlyphItemDrawsKitNamesAliasesAndFontNames) {
  for (const char* name : {"chevronBack", "xmark", "fork.knife", "mappin.and.ellipse", "questionmark.circle", "expand"}) {
    EXPECT_GT(ink_of(QString::fromLatin1(name)), 8) << name;
  }
  EXPECT_EQ(ink_of(QStringLiteral("nonsense")), 0);
  EXPECT_EQ(ink_of(QString()), 0);
}

}  // namespace
}  // namespace velto::ui

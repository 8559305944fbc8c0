// The library's surface: exactly the eight entry points are exported, and the generated code
// stays what the manifest says (the generator refuses what the numbering forbids).
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "testing/temp_dir.h"

namespace {

struct Outcome {
  int status;
  std::string output;
};

Outcome run_command(const std::string& command) {
  Outcome r{-1, {}};
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return r;
  std::array<char, 4096> buffer{};
  while (std::size_t n = fread(buffer.data(), 1, buffer.size(), pipe)) r.output.append(buffer.data(), n);
  int status = pclose(pipe);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

TEST(BridgeSurfaceTest, ExportsExactlyItsEntryPoints) {
  Outcome nm = run_command(std::string("nm -D --defined-only ") + VELTO_CORE_LIBRARY);
  ASSERT_EQ(nm.status, 0) << nm.output;
  std::set<std::string> names;
  std::istringstream lines(nm.output);
  for (std::string line; std::getline(lines, line);) {
    std::string name = line.substr(line.find_last_of(' ') + 1);
    if (name.find('@') == std::string::npos) names.insert(name);  // version nodes are not symbols
  }
  EXPECT_EQ(names, (std::set<std::string>{"core_bridge_release", "core_bridge_retain", "core_content_hash",
                                          "core_dispatch_port", "core_dispatch_sync", "core_end_all",
                                          "core_reply_free", "core_set_reply_poster"}));
}

// A copy of the generator with its manifest and outputs, to edit freely.
class GeneratorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    namespace fs = std::filesystem;
    const fs::path src = VELTO_SOURCE_DIR;
    for (const char* part : {"scripts/gen-bridge.py", "core/bridge/manifest", "core/bridge/gen", "ui/core_bridge/gen"}) {
      fs::create_directories((dir_.path() / part).parent_path());
      fs::copy(src / part, dir_.path() / part, fs::copy_options::recursive);
    }
  }
  // The UI's words (what its QML reads) come from the source tree, which the copy leaves out.
  Outcome check() {
    return run_command("python3 " + dir_.file("scripts/gen-bridge.py") + " --check --words-from " + VELTO_SOURCE_DIR);
  }
  // `--check` refuses the planted manifest: with `error` in its output, or with none (the row
  // itself accepted) because the generated files no longer match.
  void expect_check_fails(const std::string& error) {
    Outcome r = check();
    EXPECT_EQ(r.status, 1);
    const std::string want = error.empty() ? "generated files differ" : error;
    EXPECT_NE(r.output.find(want), std::string::npos) << r.output;
  }
  void write(const std::string& rel, const std::string& text, bool append = false) {
    std::ofstream out(dir_.path() / rel, append ? std::ios::app : std::ios::trunc);
    out << text;
  }

  velto::testing::TempDir dir_;
};

TEST_F(GeneratorTest, CheckFailsOnAHandEditedFile) {
  ASSERT_EQ(check().status, 0) << check().output;
  write("core/bridge/gen/api.h", "// edited by hand\n", true);
  Outcome edited = check();
  EXPECT_EQ(edited.status, 1);
  EXPECT_NE(edited.output.find("core/bridge/gen/api.h"), std::string::npos) << edited.output;
}

TEST_F(GeneratorTest, RefusesNumbersTheApiDoesNotHave) {
  struct Case {
    std::string rows;
    std::string error;  // empty: accepted
  } cases[] = {
      {R"({"number": 400, "name": "zzz"})", "zzz: number 400 is outside 1..399"},
      {R"({"number": 125, "name": "edit_b"})", "edit_b: number 125 belongs to no function"},
      {R"({"number": 3, "name": "app_route2"})", "app_route2: number 3 is already app_route"},
      {R"({"number": 326, "name": "cart_view2"})", "cart_view2: number 326 is already cart_view"},
      // A function added since takes a number past the published ones, in no byte order.
      {R"({"number": 399, "name": "aaa_added"})", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rows);
    std::string rows = c.rows;
    for (std::size_t at = 0; (at = rows.find("\"name\"", at)) != std::string::npos; at += 6) {
      rows.insert(rows.find('}', at), R"(, "mode": "sync", "fails": false, "args": [], "result": "bool", "doc": "d")");
    }
    write("core/bridge/manifest/zz.json", "{\"functions\": [" + rows + "]}");
    expect_check_fails(c.error);
  }
}

// The published names stand in byte order of their numbers: a name out of its place is refused,
// naming its neighbour.
TEST_F(GeneratorTest, RefusesAPublishedNameOutOfByteOrder) {
  const std::filesystem::path session = dir_.path() / "core/bridge/manifest/session.json";
  std::ifstream in(session);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string row = "\"name\": \"decide\",";
  ASSERT_NE(text.find(row), std::string::npos);
  text.replace(text.find(row), row.size(), "\"name\": \"zebra\",");
  write("core/bridge/manifest/session.json", text);
  expect_check_fails("decide_bill_discount (106) is not after zebra (105) in byte order");
}

// Every function row says what it does for whoever calls its stub: one to three lines of plain
// text that sit safely in a C++ comment.
TEST_F(GeneratorTest, RefusesARowWithoutAFittingDoc) {
  const std::string line(95, 'w');
  struct Case {
    std::string doc;    // the row's "doc" member, as JSON; empty: no member
    std::string error;  // empty: accepted
  } cases[] = {
      {"", "date_zz: no doc"},
      {R"("")", "date_zz: no doc"},
      {R"("   ")", "date_zz: no doc"},
      {"7", "date_zz: no doc"},
      {R"("ends the comment */ here")", "date_zz: a doc is plain text on one line"},
      {R"("a line that goes on \\")", "date_zz: a doc is plain text on one line"},
      {R"("two\nlines")", "date_zz: a doc is plain text on one line"},
      {"\"" + line + " " + line + " " + line + " " + line + "\"", "date_zz: the doc takes 4 lines"},
      {"\"" + line + " " + line + " " + line + "\"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.doc);
    write("core/bridge/manifest/zz.json",
          R"({"functions": [{"number": 399, "name": "date_zz", "mode": "sync", "fails": false, "args": [], )"
          R"("result": "bool")" + (c.doc.empty() ? std::string() : ", \"doc\": " + c.doc) + "}]}");
    expect_check_fails(c.error);
  }
}

// Every group file has the shape core/bridge/manifest/group.schema.json gives it; a file that breaks
// it is refused before any row is read, naming the file, the place and what is wrong.
TEST_F(GeneratorTest, RefusesAFileThatBreaksTheSchema) {
  const std::string row =
      R"("number": 399, "name": "date_zz", "mode": "sync", "fails": false, "args": [], "result": "bool", "doc": "d")";
  auto function = [&](const std::string& change) { return R"({"functions": [{)" + row + change + "}]}"; };
  struct Case {
    std::string file;
    std::string error;  // empty: accepted
  } cases[] = {
      {function(""), ""},
      {function(R"(, "mode": "fast")"), R"(functions[0].mode: "fast" is not one of "sync", "worker", "async")"},
      {R"({"functions": [{"number": 399, "name": "date_zz", "fails": false, "args": [], "result": "bool", "doc": "d"}]})",
       R"(functions[0]: required member "mode" is missing)"},
      {R"({"functions": [{"number": "399", "name": "date_zz", "mode": "sync", "fails": false, "args": [], "result": "bool", "doc": "d"}]})",
       R"(functions[0].number: "399" is not of type integer)"},
      {function(R"(, "fail": true)"), R"(functions[0]: member "fail" is not one the manifest knows)"},
      {R"({"functions": [{"number": 399, "name": "date_zz", "mode": "sync", "fails": "no", "args": [], "result": "bool", "doc": "d"}]})",
       R"(functions[0].fails: "no" is not of type boolean)"},
      {R"({"functions": [{"number": 399, "name": "date_zz", "mode": "sync", "fails": false, "args": [["a", "text", "x"]], "result": "bool", "doc": "d"}]})",
       "functions[0].args[0]: has 3 items, more than 2"},
      {R"({"functions": [{"number": 399, "name": "DateZz", "mode": "sync", "fails": false, "args": [], "result": "bool", "doc": "d"}]})",
       R"(functions[0].name: "DateZz" does not match)"},
      {R"({"records": [{"name": "ZzView", "binds": "bridge::ZzView", "fields": [["id", "text", {"nullable": true}]]}]})",
       R"(records[0].fields[0][2]: member "nullable" is not one the manifest knows)"},
      {R"({"records": [{"name": "ZzView", "fields": [["id", "text"]]}]})", R"(records[0]: required member "binds" is missing)"},
      {R"({"includes": ["/etc/passwd"]})", R"(includes[0]: "/etc/passwd" does not match)"},
      {R"({"function": []})", R"(member "function" is not one the manifest knows)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    write("core/bridge/manifest/zz.json", c.file);
    expect_check_fails(c.error);
    if (!c.error.empty()) {
      EXPECT_NE(check().output.find("zz.json breaks group.schema.json"), std::string::npos);
    }
  }
}

}  // namespace

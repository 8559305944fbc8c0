// Where the committed test data lives, and reading it.
//
// CTest passes the source folder in VELTO_TEST_DATA; a test run by hand from the source folder
// finds the files relative to the working folder instead. `relative` is a path under the source
// folder ("core/schema/testdata/schema_v9.sql"). read_test_file gives "" for a file that cannot be
// read, so the test's own comparison fails and names what it expected.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace velto::testing {

std::filesystem::path test_data_path(std::string_view relative);
std::string read_test_file(const std::filesystem::path& path);

// The committed golden text at `relative` for a test to compare `actual` with; when the
// environment has VELTO_UPDATE_GOLDEN=1 the file is first rewritten with `actual`.
std::string golden_text(std::string_view relative, const std::string& actual);

// A field of a tab-separated data file (the text catalog's) with its escapes undone: "\\n" a line
// feed, "\\t" a tab, and a backslash before any other character that character.
std::string unescape_tsv_field(std::string_view field);

}  // namespace velto::testing

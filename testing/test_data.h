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

}  // namespace velto::testing

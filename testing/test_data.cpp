/*
 * Resolves test files against a root taken from the environment, reads them whole as bytes, and
 * undoes the escapes of tab-separated fields. The golden text goes through the same path lookup
 * and the same reader, after an optional rewrite.
 */
#include "testing/test_data.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace velto::testing {

std::filesystem::path test_data_path(std::string_view relative) {
  const char* root = std::getenv("VELTO_TEST_DATA");
  return std::filesystem::path(root != nullptr ? root : ".") / std::filesystem::path(relative);
}

std::string read_test_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::string golden_text(std::string_view relative, const std::string& actual) {
  const std::filesystem::path path = test_data_path(relative);
  if (const char* update = std::getenv("VELTO_UPDATE_GOLDEN"); update != nullptr && std::string_view(update) == "1") {
    // The temporary stream is closed at the end of this statement, so the read below finds the new
    // text on disk.
    std::ofstream(path, std::ios::binary) << actual;
  }
  return read_test_file(path);
}

std::string unescape_tsv_field(std::string_view field) {
  std::string out;
  for (std::size_t i = 0; i < field.size(); ++i) {
    // A backslash that ends the field has nothing to escape and is kept. The second of two
    // backslashes is consumed here, so it cannot start another escape.
    if (field[i] == '\\' && i + 1 < field.size()) {
      const char c = field[++i];
      out += c == 'n' ? '\n' : c == 't' ? '\t' : c;
    } else {
      out += field[i];
    }
  }
  return out;
}

}  // namespace velto::testing

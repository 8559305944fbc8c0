/*
 * Gives a test its own copy of the installed tree, trying hard links first and a plain copy
 * second.
 */
#include "install_copy.h"

#include <QFile>

#include <filesystem>
#include <system_error>

namespace velto::runner::testing {

bool copy_install(const QString& into, QString& why) {
  namespace fs = std::filesystem;
  const fs::path from{VELTO_INSTALL_TREE};
  const fs::path to{QFile::encodeName(into).toStdString()};
  std::error_code error;
  if (!fs::is_regular_file(from / "velto", error)) {
    why = QStringLiteral("no install at " VELTO_INSTALL_TREE ": ctest makes it first (runner.install)");
    return false;
  }
  // Directories are made anew and only files are linked, so a file changed in place would change
  // in the install too.
  fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::create_hard_links, error);
  if (!error) return true;
  // Another file system (or one without links): a copy of the bytes.
  fs::remove_all(to, error);
  // The target was cleared first because a partly finished link attempt leaves files behind, and
  // fs::copy reports an error on a file that exists.
  fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks, error);
  if (!error) return true;
  why = QStringLiteral("copying " VELTO_INSTALL_TREE " to %1: %2").arg(into, QString::fromStdString(error.message()));
  return false;
}

}  // namespace velto::runner::testing

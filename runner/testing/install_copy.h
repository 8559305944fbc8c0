// The run-time folder as `cmake --install` makes it, for the tests that run an installed velto.
// The install is made once per test run (the runner.install fixture, into VELTO_INSTALL_TREE) and
// each test takes a copy of its own: hard links where the file system allows them, so three tests
// at once cost no more disk than one install (a build with sanitizers installs 320 MB), and a
// plain copy where it does not (the test's temporary folder on another file system).
#pragma once

#include <QString>

namespace velto::runner::testing {

// Copies the install into `into` (which must not exist yet) and answers true; false with the
// reason in `why` when there is no install to copy or the copy failed.
bool copy_install(const QString& into, QString& why);

}  // namespace velto::runner::testing

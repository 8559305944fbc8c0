// The built velto of the run-time folder as a child process, as staff run it, for the tests and
// benchmarks that start it against a stand-in of their own: a home of its own (HOME and the XDG
// folders), the offscreen platform with the software scene graph and only the bundled fonts, a
// script of steps (runner/drive.h), and the stand-in's address handed to its boot by a preloaded
// library (ui/testing/cloud_address_preload.cpp), so that the program itself runs unchanged.
// Header only; the including program defines VELTO_FONTS_CONF and VELTO_CLOUD_ADDRESS_PRELOAD.
#pragma once

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QString>

#include <string>

namespace velto::devcloud {

// The home's folders, its runtime folder the owner's alone (as the platform wants it).
inline void make_terminal_home(const QString& home) {
  for (const char* folder : {"/config", "/data", "/cache", "/run"}) QDir().mkpath(home + QString::fromLatin1(folder));
  QFile::setPermissions(home + QStringLiteral("/run"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// The terminal's store in that home.
inline QString terminal_store(const QString& home) { return home + QStringLiteral("/data/Velto/velto/velto.db"); }

// The environment of velto working `script` in `home` against the stand-in at `base_url` (none:
// the build's own address). The sanitizers' run time, which velto links, is let come after the
// preloaded library, and its exit-time leak check, which trips over the threads of the libraries
// velto loads, is off.
inline QProcessEnvironment terminal_environment(const QString& home, const QString& script, const std::string& base_url) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  env.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
  env.insert(QStringLiteral("QSG_RENDER_LOOP"), QStringLiteral("basic"));
  env.insert(QStringLiteral("FONTCONFIG_FILE"), QStringLiteral(VELTO_FONTS_CONF));
  env.insert(QStringLiteral("HOME"), home);
  env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
  env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
  env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
  env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/run"));
  env.insert(QStringLiteral("VELTO_DRIVE"), script);
  env.insert(QStringLiteral("VELTO_DRIVE_WAIT_MS"), QStringLiteral("300000"));
  env.remove(QStringLiteral("VELTO_FIRST_FRAME_PNG"));
  if (!base_url.empty()) {
    env.insert(QStringLiteral("VELTO_TEST_CLOUD_URL"), QString::fromStdString(base_url));
    // Beside what the caller preloads already (a profiler's library, say).
    const QString before = env.value(QStringLiteral("LD_PRELOAD"));
    env.insert(QStringLiteral("LD_PRELOAD"),
               QStringLiteral(VELTO_CLOUD_ADDRESS_PRELOAD) + (before.isEmpty() ? QString() : QLatin1Char(':') + before));
  }
  QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
  if (!asan.isEmpty()) asan += QLatin1Char(':');
  env.insert(QStringLiteral("ASAN_OPTIONS"), asan + QStringLiteral("detect_leaks=0:verify_asan_link_order=0"));
  return env;
}

}  // namespace velto::devcloud

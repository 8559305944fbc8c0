// velto: the program staff start at the till. It opens the one window, hosts the QML engine,
// registers the native services and shows the UI program `Velto.App` from data/ beside it
// (host.h). Every command-line argument after the program name goes to the app; the host has no
// options of its own, and Qt sees none of them either.
#include <QDir>
#include <QGuiApplication>
#include <QQuickWindow>

#include <cstdlib>  // defines __GLIBC__ on glibc
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "drive.h"
#include "entry_arguments.h"
#include "first_frame.h"
#include "host.h"
#include "native/linux_services.h"
#include "version.h"

#ifndef _WIN32
#include "stop_signals.h"
#endif

#ifdef _WIN32
#include "windows/com_apartment.h"
#include "windows/command_line.h"
#include "windows/console.h"
#endif

int main(int argc, char** argv) {
#if defined(__GLIBC__)
  // Every thread of the terminal shares four heaps (base/heap.h says why), set before the first
  // thread starts: the core's start, which sets it too, comes after the window's threads made
  // heaps of their own.
  (void)mallopt(M_ARENA_MAX, 4);
#endif
#ifdef _WIN32
  (void)argc;
  velto::runner::windows::attach_console();
  // Before QGuiApplication, so the UI thread is a single-threaded apartment from the start.
  const velto::runner::windows::ComApartment apartment;
  QStringList arguments;
  for (const std::string& text : velto::runner::windows::command_line_arguments())
    arguments.append(QString::fromStdString(text));
#else
  const QStringList arguments = velto::runner::entry_arguments(argc, argv);
#endif
  // Qt gets the program name only: no argument of the app's may be taken as a Qt option.
  int qt_argc = 1;
  char* qt_argv[] = {argv[0], nullptr};
  QGuiApplication application(qt_argc, qt_argv);
#ifndef _WIN32
  // SIGTERM, SIGINT and SIGHUP close the window (stop_signals.h); from here on, so that one that
  // comes while the window is made is not lost.
  velto::runner::StopSignals stop_signals;
#endif
  // The organisation and application names are the app's start-up's (run_host, step 0).
  QCoreApplication::setApplicationVersion(QStringLiteral(VELTO_VERSION_TEXT));
  velto::runner::HostOptions options;
  velto::runner::FirstFrame first_frame;
  options.first_frame_shown = &first_frame;
  options.data_dir = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("data"));
#ifndef _WIN32
  options.stop_signals = &stop_signals;
#endif
  // For the tests and screenshots: the first frame into this file, then the window closes.
  const QString shot = qEnvironmentVariable("VELTO_FIRST_FRAME_PNG");
  if (!shot.isEmpty())
    options.first_frame = [shot](QQuickWindow& window) { velto::runner::save_frame_and_close(window, shot); };
  // For the process tests: a script of steps worked as a person would (drive.h).
  const QString script = qEnvironmentVariable("VELTO_DRIVE");
  if (!script.isEmpty() && shot.isEmpty())
    options.first_frame = [script](QQuickWindow& window) { velto::runner::drive(window, script); };
  return velto::runner::run_host(arguments, velto::runner::native::platform_services(first_frame), options);
}

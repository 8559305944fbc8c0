// A benchmark whose runs each take a process of their own: the program starts itself again with
// `<flag><part>`, and the part prints its figures on one line of its standard output,
// "<mark> name=value name=value ...". Every other line of the part's output goes to the standard
// error, so a failed check says what it saw.
#pragma once

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

namespace velto::bench {

struct Parts {
  const char* flag;  // "--day-part="
  const char* mark;  // the figures' line starts with it
  int limit_ms;      // a part still running by then is killed
};

// Runs `part` as a process of its own; its figures into `out`, or an error text.
inline std::string run_part(const Parts& parts, const char* part, std::map<std::string, double>& out) {
  QProcess child;
  child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(parts.flag) + QString::fromLatin1(part)});
  if (!child.waitForStarted() || !child.waitForFinished(parts.limit_ms)) {
    child.kill();
    child.waitForFinished();
    return std::string("the ") + part + " part did not run to its end";
  }
  bool found = false;
  for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
    if (!line.startsWith(parts.mark)) {
      if (!line.isEmpty()) std::fprintf(stderr, "%s\n", line.constData());
      continue;
    }
    found = true;
    for (const QByteArray& pair : line.split(' ').mid(1)) {
      const int eq = pair.indexOf('=');
      if (eq > 0) out[pair.left(eq).toStdString()] = pair.mid(eq + 1).toDouble();
    }
  }
  if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0 || !found) {
    return std::string("the ") + part + " part failed (exit " + std::to_string(child.exitCode()) + ")";
  }
  return {};
}

// The program's main: a part when started with `<flag><part>`, else the registered benchmarks.
inline int parts_main(int argc, char** argv, const Parts& parts, int (*work_part)(int, char**, const std::string&)) {
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], parts.flag, std::strlen(parts.flag)) == 0) {
      return work_part(argc, argv, argv[i] + std::strlen(parts.flag));
    }
  }
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace velto::bench

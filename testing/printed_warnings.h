// The warnings and critical messages printed while one of these is alive, kept for a test to read
// (QML's binding loops and failed reads among them) and passed on to the handler before it. With
// `qml_only`, only the messages that name a QML source location ("….qml:line") are kept. One at a
// time: it installs itself as the process's message handler.
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <cstdio>
#include <mutex>

namespace velto::testing {

class PrintedWarnings {
 public:
  explicit PrintedWarnings(bool qml_only = false) {
    std::lock_guard lock(mu());
    kept().clear();
    qml_only_flag() = qml_only;
    previous() = qInstallMessageHandler(&PrintedWarnings::keep);
  }
  ~PrintedWarnings() { qInstallMessageHandler(previous()); }
  PrintedWarnings(const PrintedWarnings&) = delete;
  PrintedWarnings& operator=(const PrintedWarnings&) = delete;

  QStringList all() const {
    std::lock_guard lock(mu());
    return kept();
  }

 private:
  static std::mutex& mu() {
    static std::mutex m;
    return m;
  }
  static QStringList& kept() {
    static QStringList list;
    return list;
  }
  static bool& qml_only_flag() {
    static bool flag = false;
    return flag;
  }
  static QtMessageHandler& previous() {
    static QtMessageHandler handler = nullptr;
    return handler;
  }
  static void keep(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtWarningMsg || type == QtCriticalMsg) {
      std::lock_guard lock(mu());
      if (!qml_only_flag() || text.contains(QStringLiteral(".qml:"))) kept().append(text);
    }
    if (previous()) {
      previous()(type, context, text);
    } else {
      std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
    }
  }
};

}  // namespace velto::testing

/*
 * Appends exactly one text per argument from argv[1] on, so argv[i] lands at index i - 1.
 */
#include "entry_arguments.h"

#include <QUtf8StringView>

namespace velto::runner {

QStringList entry_arguments(int argc, const char* const* argv) {
  QStringList out;
  for (int i = 1; i < argc; ++i) {
    const QUtf8StringView text(argv[i]);
    out.append(text.isValidUtf8() ? text.toString() : QString());
  }
  return out;
}

}  // namespace velto::runner

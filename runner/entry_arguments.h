// The command-line arguments after the program name, as the texts the app's root receives.
//
// Every argument keeps its place: one that is not valid UTF-8 arrives as an empty text, so the
// positions of the others do not shift. The host has no options of its own, so nothing is taken out.
#pragma once

#include <QStringList>

namespace velto::runner {

QStringList entry_arguments(int argc, const char* const* argv);

}  // namespace velto::runner

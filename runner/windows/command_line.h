// Windows only: the process's command line as the app's arguments.
//
// command_line_arguments: GetCommandLineW split by Windows' quoting rules (CommandLineToArgvW),
// without the program name, each argument as UTF-8. An argument that is not valid UTF-16 (a lone
// surrogate) is an empty text in its place, so the others keep their positions; a command line
// that cannot be split gives no arguments.
// to_utf8: one UTF-16 text as UTF-8; null, empty or invalid UTF-16 give the empty text.
#pragma once

#include <string>
#include <vector>

namespace velto::runner::windows {

std::vector<std::string> command_line_arguments();
std::string to_utf8(const wchar_t* text);

}  // namespace velto::runner::windows

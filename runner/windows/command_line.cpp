/*
 * Splits the process's command line with the shell's parser and converts each piece after the
 * program name in two calls, one that measures and one that writes.
 */
#include "command_line.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <shellapi.h>

#include <cwchar>

namespace velto::runner::windows {

std::vector<std::string> command_line_arguments() {
  std::vector<std::string> out;
  int count = 0;
  wchar_t** argv = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (argv == nullptr) return out;
  for (int i = 1; i < count; ++i) out.push_back(to_utf8(argv[i]));
  ::LocalFree(argv);
  return out;
}

std::string to_utf8(const wchar_t* text) {
  if (text == nullptr) return {};
  // The size with the terminating NUL (input length -1), so the text is one shorter.
  const int size = ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, -1, nullptr, 0, nullptr, nullptr);
  // A failed conversion gives 0 and an empty text gives 1, the NUL alone, so both end here.
  if (size <= 1) return {};
  std::string out(static_cast<std::size_t>(size - 1), '\0');
  // The explicit length leaves the NUL out, so size - 1 bytes are enough: for "é" the first call
  // gives 3 and this one writes 2.
  const int written = ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, static_cast<int>(std::wcslen(text)),
                                            out.data(), size - 1, nullptr, nullptr);
  if (written <= 0) return {};
  out.resize(static_cast<std::size_t>(written));
  return out;
}

}  // namespace velto::runner::windows

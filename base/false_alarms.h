// Warnings the compiler gives where the code is sound, silenced where they arise and nowhere else.
//
// GCC 12 at -O3 (a plain Release build) takes the joining of a literal and a new string
// (`"#" + std::to_string(n)`) for a copy between overlapping buffers (-Wrestrict, deep inside
// char_traits): the literal and the new string never overlap, and GCC 13 no longer says so. A
// function that joins strings so stands between VELTO_JOINS_STRINGS_BEGIN and
// VELTO_JOINS_STRINGS_END.
#pragma once

#if defined(__GNUC__) && !defined(__clang__)
#define VELTO_JOINS_STRINGS_BEGIN _Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Wrestrict\"")
#define VELTO_JOINS_STRINGS_END _Pragma("GCC diagnostic pop")
#else
#define VELTO_JOINS_STRINGS_BEGIN
#define VELTO_JOINS_STRINGS_END
#endif

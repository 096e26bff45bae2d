// The few POSIX calls the shared code makes, on the Windows C runtime. Included ahead of every
// C++ file of the Windows build (see cmake/CorvaneDependenciesWindows.cmake).
#pragma once

#include <direct.h>
#include <errno.h>
#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>

#ifdef __cplusplus
// Declared before any C++ header, so that <cstdio> brings it into std:: beside the narrow one.
inline FILE* fopen(const wchar_t* path, const char* mode) {
  wchar_t wide_mode[16] = {};
  for (int i = 0; i < 15 && mode[i] != '\0'; ++i) wide_mode[i] = static_cast<wchar_t>(mode[i]);
  return ::_wfopen(path, wide_mode);
}

#include <random>

// Not handed down to child processes: the runtime's name for close-on-exec.
#ifndef O_CLOEXEC
#define O_CLOEXEC _O_NOINHERIT
#endif

// std::filesystem::path::c_str() is a wide string here. Files are always opened as bytes (the
// runtime's default text mode would rewrite line ends); the runtime knows only the owner's
// read and write permission bits.
inline int open(const wchar_t* path, int flags, int mode = 0) {
  return ::_wopen(path, flags | _O_BINARY, mode & (_S_IREAD | _S_IWRITE));
}

inline int setenv(const char* name, const char* value, int overwrite) {
  if (!overwrite && ::getenv(name) != nullptr) return 0;
  return ::_putenv_s(name, value) == 0 ? 0 : -1;
}

inline int unsetenv(const char* name) {
  return ::_putenv_s(name, "") == 0 ? 0 : -1;
}

// Replaces the trailing "XXXXXX" of `pattern` and creates that folder; nullptr on failure.
inline char* mkdtemp(char* pattern) {
  const size_t length = ::strlen(pattern);
  if (length < 6 || ::strcmp(pattern + length - 6, "XXXXXX") != 0) {
    errno = EINVAL;
    return nullptr;
  }
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device entropy;
  for (int attempt = 0; attempt < 100; ++attempt) {
    for (size_t i = length - 6; i < length; ++i) pattern[i] = kLetters[entropy() % 36];
    if (::_mkdir(pattern) == 0) return pattern;
    if (errno != EEXIST) return nullptr;
  }
  return nullptr;
}
#endif

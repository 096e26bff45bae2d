// Names inside a bundle, read the same way on every platform the bundle is unpacked on.
#pragma once

#include <filesystem>
#include <string_view>

namespace corvane::web_update {

// Whether `part`, one component of a bundle path (no separators in it), names a file or folder
// inside its parent on Linux and Windows alike. Refused: the empty name and the dot names
// ("." and ".." are the callers' to walk), NUL, a colon (a drive such as "D:x", which would
// replace the path built so far, or a Windows alternate data stream), a name of only dots and
// spaces (Windows drops trailing dots and spaces, so ".. " would read as ".."), and the Windows
// device names with or without an extension ("CON", "nul.txt", "COM1.js"), which open a device
// instead of a file.
bool is_plain_name(std::string_view part);

// `part` (UTF-8, as the ZIP reader and the page give names) as one path component.
std::filesystem::path path_from_utf8(std::string_view part);

}  // namespace corvane::web_update

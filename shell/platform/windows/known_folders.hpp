// The user's known folders (Roaming AppData, Downloads) through a lookup that tests replace.
#pragma once

#include <windows.h>
// After windows.h:
#include <shlobj.h>

#include <filesystem>
#include <functional>
#include <optional>

namespace corvane::shell::platform {

// Same contract as SHGetKnownFolderPath without flags and token: on return `*path` holds a
// CoTaskMemAlloc'd string or null, which the caller frees either way.
using KnownFolderLookup = std::function<HRESULT(REFKNOWNFOLDERID id, PWSTR* path)>;

KnownFolderLookup system_known_folders();

// The folder, or nothing when the lookup fails or gives an empty path.
std::optional<std::filesystem::path> known_folder(REFKNOWNFOLDERID id,
                                                  const KnownFolderLookup& lookup);

}  // namespace corvane::shell::platform

/*
 * Asks a lookup for a known folder and turns its answer into an optional path, freeing the
 * system's string on the way.
 */
#include "shell/platform/windows/known_folders.hpp"

namespace corvane::shell::platform {

KnownFolderLookup system_known_folders() {
  return [](REFKNOWNFOLDERID id, PWSTR* path) {
    return SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, path);
  };
}

std::optional<std::filesystem::path> known_folder(REFKNOWNFOLDERID id,
                                                  const KnownFolderLookup& lookup) {
  PWSTR text = nullptr;
  const HRESULT hr = lookup(id, &text);
  std::optional<std::filesystem::path> folder;
  // Copied into the path here, because the string is freed on the next line.
  if (SUCCEEDED(hr) && text != nullptr && *text != L'\0') folder = std::filesystem::path(text);
  CoTaskMemFree(text);
  return folder;
}

}  // namespace corvane::shell::platform

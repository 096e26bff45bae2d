// The updater: reads the manifest at an endpoint, decides whether it offers a newer version
// than the running one, downloads the installer into memory with progress, and checks its
// minisign signature, which must name the version the manifest announced. One updater serves
// one command call.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app_update/https_get.hpp"
#include "app_update/installer_buffer.hpp"
#include "app_update/manifest.hpp"

namespace corvane::app_update {

struct UpdaterConfig {
  std::string public_key_b64;   // base64 of a minisign public-key file; empty: none
  std::string current_version;  // the running program's version
  HttpsOptions https;
};

// Manifests are a few hundred bytes; anything beyond this is not one.
inline constexpr std::size_t kMaxManifestBytes = 1024 * 1024;

// The download is reported in chunks of this size, whatever pieces the network delivers it
// in: a 100 MiB installer gives the page 400 progress messages, not thousands.
inline constexpr std::size_t kProgressChunk = 256 * 1024;

// Receives each progress message; must not throw. Failures to deliver are the sink's business.
using ProgressSink = std::function<void(const nlohmann::ordered_json& message)>;

class Updater {
 public:
  explicit Updater(UpdaterConfig config);

  // Nothing when the manifest offers no version newer than the running one (no downgrades).
  std::expected<std::optional<Release>, std::string> find_update(std::string_view endpoint);

  // Sends "started" with the announced size (or null) when the first bytes arrive, "progress"
  // with the running count after every chunk (the last one included), "finished" at the end.
  // When the release's signature is a prehashed one, its digest is computed on the way.
  std::expected<Installer, std::string> download_installer(const Release& release,
                                                           const ProgressSink& progress);

  // The signature must be by the configured key and its trusted comment must name exactly the
  // announced version.
  std::expected<void, std::string> verify_installer(const Installer& installer,
                                                    const Release& release) const;

 private:
  std::expected<std::string, std::string> fetch_manifest(std::string_view endpoint);

  UpdaterConfig config_;
  HttpsClient client_;  // the manifest and the installer share its connection
};

}  // namespace corvane::app_update

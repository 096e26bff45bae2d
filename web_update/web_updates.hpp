// The web-update manager: one instance per process, shared by the five web-update commands and
// the page server. It owns the updates directory (state.json plus one folder per bundle).
//
// Locking: `state_mutex_` guards the in-memory state; the ActiveDir cell has its own
// reader-writer lock. When both are needed the state lock is taken first. No file operation
// runs while either lock is held: save and cleanup work on copies.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "web_update/active_dir.hpp"
#include "web_update/state_file.hpp"

namespace corvane::web_update {

// What the page sent to web_update_install.
struct InstallRequest {
  bool raw_body = true;  // false when the page sent JSON instead of bytes
  std::span<const std::uint8_t> body;
  // The x-version, x-signature and x-native-api headers, as received.
  std::optional<std::string> version, signature, native_api;
};

class WebUpdates {
 public:
  // Start-up: create the directory, read the state, promote a staged bundle, check the active
  // bundle's health, count its trial launch or roll it back (one line on stderr), then save
  // and clean up.
  static std::shared_ptr<WebUpdates> init(std::filesystem::path dir, bool portable);

  const std::filesystem::path& dir() const { return dir_; }
  bool portable() const { return portable_; }
  std::shared_ptr<ActiveDir> active_dir() const { return active_dir_; }

  // web_update_status: the page's view of the manager. The host tells its own version and
  // whether it is a development build.
  nlohmann::ordered_json status(std::string_view app_version, bool dev) const;
  // web_update_confirm: the page started; a bundle on trial becomes confirmed.
  void confirm();
  // web_update_install: verify, unpack and stage a bundle; gives the installed version.
  // `updater_public_key` is the base64 minisign public-key file; empty means none configured.
  std::expected<std::string, std::string> install(const InstallRequest& request,
                                                  std::string_view updater_public_key);
  // web_update_apply: switch to the staged bundle at once.
  std::expected<void, std::string> apply();
  // web_update_reset: back to the built-in page; every bundle directory goes.
  void reset();

  // Housekeeping shared by the commands.
  void save() const;
  void cleanup() const;
  std::string current_web_version() const;
  StateFile state_snapshot() const;

 private:
  WebUpdates(std::filesystem::path dir, bool portable, StateFile state);

  std::filesystem::path bundle_dir(const std::string& version) const { return dir_ / version; }

  const std::filesystem::path dir_;
  const bool portable_;
  const std::shared_ptr<ActiveDir> active_dir_;
  mutable std::mutex state_mutex_;
  StateFile state_;
};

}  // namespace corvane::web_update

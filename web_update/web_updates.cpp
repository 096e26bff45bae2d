#include "web_update/web_updates.hpp"

#include <cstdio>
#include <system_error>

#include "web_update/constants.hpp"
#include "web_update/file_io.hpp"
#include "web_update/semver.hpp"

namespace corvane::web_update {

namespace {

namespace fs = std::filesystem;

// A bundle directory is served only when its version is newer than the built-in page and
// it holds index.html and a manifest that names it.
bool bundle_is_healthy(const fs::path& dir, const std::string& version) {
  if (!is_newer(version, EMBEDDED_WEB_VERSION)) return false;
  const fs::path bundle = dir / version;
  std::error_code ec;
  if (!fs::is_regular_file(bundle / "index.html", ec)) return false;
  const auto meta = read_bundle_meta(bundle);
  return meta && meta->version == version && meta->native_api == NATIVE_API;
}

void drop_active(StateFile& state) {
  state.active.reset();
  state.confirmed = false;
  state.launches = 0;
}

}  // namespace

WebUpdates::WebUpdates(fs::path dir, bool portable, StateFile state)
    : dir_(std::move(dir)),
      portable_(portable),
      active_dir_(std::make_shared<ActiveDir>(
          state.active ? std::optional<fs::path>(dir_ / *state.active) : std::nullopt)),
      state_(std::move(state)) {}

std::shared_ptr<WebUpdates> WebUpdates::init(fs::path dir, bool portable) {
  std::error_code ec;
  fs::create_directories(dir, ec);  // on failure saves fail silently later

  StateFile state = read_state_file(dir / kStateFileName);

  if (state.staged) {
    state.active = std::move(state.staged);
    state.staged.reset();
    state.confirmed = false;
    state.launches = 0;
  }

  if (state.active) {
    if (!bundle_is_healthy(dir, *state.active)) {
      drop_active(state);
    } else if (!state.confirmed) {
      if (state.launches == 0) {
        state.launches = 1;  // this start is the bundle's one trial launch
      } else {
        std::fprintf(stderr, "web update %s did not start; rolling back\n", state.active->c_str());
        state.bad.push_back(*state.active);
        drop_active(state);
      }
    }
  }

  std::shared_ptr<WebUpdates> updates(new WebUpdates(std::move(dir), portable, std::move(state)));
  updates->save();
  updates->cleanup();
  return updates;
}

StateFile WebUpdates::state_snapshot() const {
  std::lock_guard lock(state_mutex_);
  return state_;
}

std::string WebUpdates::current_web_version() const {
  std::lock_guard lock(state_mutex_);
  return state_.active.value_or(std::string(EMBEDDED_WEB_VERSION));
}

void WebUpdates::save() const {
  const std::string text = serialize_state(state_snapshot());
  const fs::path temp = dir_ / kStateTempFileName;
  if (!write_text_file(temp, text)) return;
  std::error_code ec;
  fs::rename(temp, dir_ / kStateFileName, ec);
}

void WebUpdates::cleanup() const {
  const StateFile state = state_snapshot();
  std::error_code ec;
  fs::directory_iterator it(dir_, ec);
  if (ec) return;
  std::vector<fs::path> doomed;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    std::error_code kind_ec;
    if (!fs::is_directory(it->path(), kind_ec)) continue;  // follows links; files stay
    const std::string name = it->path().filename().string();
    if (name == state.active || name == state.staged) continue;
    doomed.push_back(it->path());
  }
  for (const auto& path : doomed) remove_tree_quietly(path);
}

nlohmann::ordered_json WebUpdates::status(std::string_view app_version, bool dev) const {
  const StateFile state = state_snapshot();
  nlohmann::ordered_json out;
  const auto app = Version::parse(app_version);
  out["appVersion"] = app ? app->to_string() : std::string(app_version);
  out["nativeApi"] = NATIVE_API;
  out["embeddedWebVersion"] = EMBEDDED_WEB_VERSION;
  out["webVersion"] = state.active.value_or(std::string(EMBEDDED_WEB_VERSION));
  out["fromUpdate"] = state.active.has_value();
  out["staged"] = state.staged ? nlohmann::ordered_json(*state.staged) : nullptr;
  out["dev"] = dev;
  out["portable"] = portable_;
  return out;
}

void WebUpdates::confirm() {
  {
    std::lock_guard lock(state_mutex_);
    if (!state_.active || state_.confirmed) return;
    state_.confirmed = true;
    state_.launches = 0;
  }
  save();
}

std::expected<void, std::string> WebUpdates::apply() {
  {
    std::lock_guard lock(state_mutex_);
    std::optional<std::string> staged = std::exchange(state_.staged, std::nullopt);
    if (!staged) return std::unexpected("no update is staged");
    state_.active = std::move(staged);
    state_.confirmed = false;
    state_.launches = 1;  // the switch is the trial launch
    active_dir_->set(bundle_dir(*state_.active));
  }
  save();
  return {};
}

void WebUpdates::reset() {
  {
    std::lock_guard lock(state_mutex_);
    state_.active.reset();
    state_.staged.reset();
    state_.confirmed = false;
    state_.launches = 0;
  }
  active_dir_->set(std::nullopt);
  save();
  cleanup();
}

}  // namespace corvane::web_update

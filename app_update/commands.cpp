#include "app_update/commands.hpp"

#include <array>

#include "app_update/pub_date.hpp"
#include "app_update/updater.hpp"

namespace corvane::app_update {

namespace {

using Json = nlohmann::ordered_json;

UpdaterConfig updater_config(const Settings& settings) {
  return {settings.updater_public_key, settings.current_version, settings.https};
}

// Steps common to both commands: the endpoint must be an absolute URL, then the updater reads
// its manifest. Each call builds its own updater; nothing is kept between calls.
std::expected<std::optional<Release>, std::string> look_up(Updater& updater,
                                                           const std::string& endpoint) {
  if (auto scheme = url_scheme(endpoint); !scheme) {
    return std::unexpected("invalid update URL: " + scheme.error());
  }
  return updater.find_update(endpoint);
}

Result check(const Settings& settings, const CallArgs& args) {
  auto endpoint = args.string("endpoint");
  if (!endpoint) return std::unexpected(endpoint.error());
  Updater updater(updater_config(settings));
  auto release = look_up(updater, *endpoint);
  if (!release) return std::unexpected(release.error());
  if (!*release) return Json(nullptr);

  const Release& r = **release;
  Json date = nullptr;
  if (r.pub_date) {
    auto text = pub_date_text(*r.pub_date);
    if (!text) return std::unexpected(text.error());
    date = *text;
  }
  return Json{{"version", r.version},
              {"currentVersion", settings.current_version},
              {"notes", r.notes ? Json(*r.notes) : Json(nullptr)},
              {"date", date}};
}

Result install(const Settings& settings, const CallArgs& args) {
  auto endpoint = args.string("endpoint");
  if (!endpoint) return std::unexpected(endpoint.error());
  auto progress = args.channel("onProgress");
  if (!progress) return std::unexpected(progress.error());

  // Never reuses an earlier check: the manifest is read again now.
  Updater updater(updater_config(settings));
  auto release = look_up(updater, *endpoint);
  if (!release) return std::unexpected(release.error());
  if (!*release) return std::unexpected(std::string("no update is available"));

  auto installer = updater.download_installer(**release, *progress);
  if (!installer) return std::unexpected(installer.error());
  if (auto verified = updater.verify_installer(*installer, **release); !verified) {
    return std::unexpected(verified.error());
  }
  if (!settings.start_installer) {
    return std::unexpected(std::string("installers cannot be started on this system"));
  }
  if (auto started = settings.start_installer(installer->bytes); !started) {
    return std::unexpected(started.error());
  }
  return std::nullopt;
}

constexpr std::array kCommands{
    Command{"app_update_check", check},
    Command{"app_update_install", install},
};

}  // namespace

std::span<const Command> commands() {
  return kCommands;
}

}  // namespace corvane::app_update

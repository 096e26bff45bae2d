#include "app_update/updater.hpp"

#include "web_update/semver.hpp"
#include "web_update/signature.hpp"

namespace corvane::app_update {

namespace {

using web_update::Version;

std::expected<void, std::string> require_https(std::string_view url, std::string_view what) {
  auto scheme = url_scheme(url);
  if (!scheme) return std::unexpected(std::string(what) + " is not a valid URL: " + scheme.error());
  if (*scheme != "https") {
    return std::unexpected(std::string(what) + " must use HTTPS, not " + *scheme + ": " +
                           std::string(url));
  }
  return {};
}

std::expected<std::string, std::string> fetch_manifest(std::string_view endpoint,
                                                       const UpdaterConfig& config) {
  std::string body;
  BodySink sink{
      .on_start = {},
      .on_chunk = [&body](std::span<const std::uint8_t> chunk) -> ChunkResult {
        if (body.size() + chunk.size() > kMaxManifestBytes) {
          return std::unexpected("the update manifest is larger than " +
                                 std::to_string(kMaxManifestBytes) + " bytes");
        }
        body.append(reinterpret_cast<const char*>(chunk.data()), chunk.size());
        return {};
      },
  };
  auto status = https_get(endpoint, config.https, sink);
  if (!status) return std::unexpected(status.error());
  if (*status < 200 || *status >= 300) {
    return std::unexpected("the update manifest request failed with status: " +
                           std::to_string(*status));
  }
  return body;
}

}  // namespace

std::expected<std::optional<Release>, std::string> find_update(std::string_view endpoint,
                                                               const UpdaterConfig& config) {
  if (auto https = require_https(endpoint, "the update endpoint"); !https) {
    return std::unexpected(https.error());
  }
  auto body = fetch_manifest(endpoint, config);
  if (!body) return std::unexpected(body.error());
  auto release = parse_manifest(*body);
  if (!release) return std::unexpected(release.error());

  const auto offered = Version::parse(release->version);
  if (!offered) {
    return std::unexpected("the update manifest's version is invalid: " + offered.error());
  }
  const auto running = Version::parse(config.current_version);
  if (!running) return std::unexpected(running.error());
  if (!(*offered > *running)) return std::nullopt;
  return std::move(*release);
}

std::expected<std::vector<std::uint8_t>, std::string> download_installer(
    const Release& release, const UpdaterConfig& config, const ProgressSink& progress) {
  if (auto https = require_https(release.url, "the installer URL"); !https) {
    return std::unexpected(https.error());
  }
  std::vector<std::uint8_t> bytes;
  std::optional<std::uint64_t> announced;
  std::size_t reported = 0;
  const auto report = [&] {
    reported = bytes.size();
    progress({{"event", "progress"}, {"data", {{"downloaded", reported}}}});
  };
  BodySink sink{
      .on_start =
          [&](std::optional<std::uint64_t> total) {
            announced = total;
            // Reserve what is announced, within reason: the header is the server's word.
            if (total && *total <= (std::uint64_t{1} << 31)) bytes.reserve(*total);
            progress({{"event", "started"},
                      {"data", {{"total", total ? nlohmann::ordered_json(*total) : nullptr}}}});
          },
      .on_chunk = [&](std::span<const std::uint8_t> received) -> ChunkResult {
        if (announced && bytes.size() + received.size() > *announced) {
          return std::unexpected(std::string("the download is longer than announced"));
        }
        bytes.insert(bytes.end(), received.begin(), received.end());
        // A chunk of the download is kProgressChunk bytes (the last one may be shorter).
        if (bytes.size() - reported >= kProgressChunk) report();
        return {};
      },
  };
  auto status = https_get(release.url, config.https, sink);
  if (!status) return std::unexpected(status.error());
  if (*status < 200 || *status >= 300) {
    return std::unexpected("Download request failed with status: " + std::to_string(*status));
  }
  if (announced && bytes.size() != *announced) {
    return std::unexpected(std::string("the download ended before its announced length"));
  }
  if (bytes.size() > reported) report();
  progress({{"event", "finished"}});
  return bytes;
}

std::expected<void, std::string> verify_installer(const std::vector<std::uint8_t>& installer,
                                                  const Release& release,
                                                  const UpdaterConfig& config) {
  using namespace web_update;
  if (config.public_key_b64.empty()) {
    return std::unexpected(std::string("no updater public key configured"));
  }
  const auto key_text = decode_base64_text(config.public_key_b64, "the updater public key");
  if (!key_text) return std::unexpected(key_text.error());
  const auto key = parse_public_key(*key_text);
  if (!key) return std::unexpected(key.error());
  const auto sig_text = decode_base64_text(release.signature, "the update signature");
  if (!sig_text) return std::unexpected(sig_text.error());
  const auto sig = parse_signature(*sig_text);
  if (!sig) return std::unexpected(sig.error());
  if (!verify_minisign(*key, *sig, installer)) {
    return std::unexpected(std::string("the update's signature is invalid"));
  }

  // The manifest is not signed, so the signature must name the release it was made for:
  // otherwise an old, validly signed installer could be announced as a new version.
  const auto written = signed_version_field(sig->trusted_comment);
  if (!written) {
    return std::unexpected(std::string(
        "The update signature does not specify the version it was signed for, which "
        "`requireSignedVersion` requires. Re-sign and re-publish this release, or disable "
        "`requireSignedVersion`."));
  }
  const std::string_view signed_for = without_leading_v(*written);
  if (signed_for != release.version) {
    return std::unexpected("The update was signed for version " + std::string(signed_for) +
                           " but the update endpoint announced version " + release.version +
                           ". The endpoint response may have been tampered with to force "
                           "installing a different release.");
  }
  return {};
}

}  // namespace corvane::app_update

/*
 * Carries an update from manifest to checked installer in three separate steps. find_update
 * fetches and parses the manifest and returns a Release only if it is newer; download_installer
 * collects that release's installer in memory; verify_installer checks the result against the same
 * Release. The caller must make the calls in that order and must not use the installer before the
 * last one succeeds, because the download itself checks only scheme, status and length.
 */
#include "app_update/updater.hpp"

#include "web_update/semver.hpp"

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

// Whether the release's signature covers the installer's digest rather than its bytes, so that
// the digest can be computed while the installer arrives. A signature that does not parse is
// refused after the download, by the check itself.
bool signature_is_prehashed(const Release& release) {
  const auto text = web_update::decode_base64_text(release.signature, "the update signature");
  if (!text) return false;
  const auto sig = web_update::parse_signature(*text);
  return sig && sig->prehashed;
}

}  // namespace

// client_ is built from config_, not from the parameter, which has been moved from by then. This
// needs config_ to stay declared before client_ in the class.
Updater::Updater(UpdaterConfig config) : config_(std::move(config)), client_(config_.https) {}

std::expected<std::string, std::string> Updater::fetch_manifest(std::string_view endpoint) {
  std::string body;
  BodySink sink{
      .on_start = {},
      .on_chunk = [&body](std::span<const std::uint8_t> chunk) -> ChunkResult {
        // Tested before appending, so body never grows past the limit, however much the server
        // sends. A manifest of exactly kMaxManifestBytes is still accepted.
        if (body.size() + chunk.size() > kMaxManifestBytes) {
          return std::unexpected("the update manifest is larger than " +
                                 std::to_string(kMaxManifestBytes) + " bytes");
        }
        body.append(reinterpret_cast<const char*>(chunk.data()), chunk.size());
        return {};
      },
  };
  auto status = client_.get(endpoint, sink);
  if (!status) return std::unexpected(status.error());
  if (*status < 200 || *status >= 300) {
    return std::unexpected("the update manifest request failed with status: " +
                           std::to_string(*status));
  }
  return body;
}

std::expected<std::optional<Release>, std::string> Updater::find_update(std::string_view endpoint) {
  if (auto https = require_https(endpoint, "the update endpoint"); !https) {
    return std::unexpected(https.error());
  }
  auto body = fetch_manifest(endpoint);
  if (!body) return std::unexpected(body.error());
  auto release = parse_manifest(*body);
  if (!release) return std::unexpected(release.error());

  const auto offered = Version::parse(release->version);
  if (!offered) {
    return std::unexpected("the update manifest's version is invalid: " + offered.error());
  }
  const auto running = Version::parse(config_.current_version);
  if (!running) return std::unexpected(running.error());
  // An equal version is no update either: with 0.3.0 running, only something above 0.3.0 is
  // offered. This is a normal empty result, not an error.
  if (!(*offered > *running)) return std::nullopt;
  return std::move(*release);
}

std::expected<Installer, std::string> Updater::download_installer(const Release& release,
                                                                  const ProgressSink& progress) {
  if (auto https = require_https(release.url, "the installer URL"); !https) {
    return std::unexpected(https.error());
  }
  InstallerBuffer bytes(signature_is_prehashed(release));
  std::optional<std::uint64_t> announced;
  // The byte count in the last progress message. Both the chunk test and the final report measure
  // from it.
  std::size_t reported = 0;
  const auto report = [&] {
    reported = bytes.size();
    progress({{"event", "progress"}, {"data", {{"downloaded", reported}}}});
  };
  BodySink sink{
      .on_start =
          [&](std::optional<std::uint64_t> total) {
            // Stays empty when the server announces no length, and then both length checks below
            // are skipped. A total above 2 GiB is still kept for those checks; it just reserves
            // nothing.
            announced = total;
            // Reserve what is announced, within reason: the header is the server's word.
            if (total && *total <= (std::uint64_t{1} << 31)) bytes.reserve(*total);
            progress({{"event", "started"},
                      {"data", {{"total", total ? nlohmann::ordered_json(*total) : nullptr}}}});
          },
      .on_chunk = [&](std::span<const std::uint8_t> received) -> ChunkResult {
        // Refuses the piece before it is stored: with 100 bytes announced and 90 held, 10 more are
        // accepted and 11 are not.
        if (announced && bytes.size() + received.size() > *announced) {
          return std::unexpected(std::string("the download is longer than announced"));
        }
        bytes.append(received);
        // A chunk of the download is kProgressChunk bytes (the last one may be shorter).
        if (bytes.size() - reported >= kProgressChunk) report();
        return {};
      },
  };
  auto status = client_.get(release.url, sink);
  if (!status) return std::unexpected(status.error());
  if (*status < 200 || *status >= 300) {
    return std::unexpected("Download request failed with status: " + std::to_string(*status));
  }
  if (announced && bytes.size() != *announced) {
    return std::unexpected(std::string("the download ended before its announced length"));
  }
  // Reports the remainder: after 600 KiB in such pieces the last message said 512 KiB, so one more
  // says 600. A download ending exactly on a reported count sends nothing extra.
  if (bytes.size() > reported) report();
  // Sent only once status and length have passed. It means that the bytes have arrived, not that
  // the signature is valid.
  progress({{"event", "finished"}});
  return bytes.finish();
}

// Works in two stages: the signature must match the installer under the configured key, then the
// version named in the trusted comment must match the manifest's. Every failure, from an unset key
// to a version mismatch, returns an error, and success carries no value.
std::expected<void, std::string> Updater::verify_installer(const Installer& installer,
                                                           const Release& release) const {
  using namespace web_update;
  if (config_.public_key_b64.empty()) {
    return std::unexpected(std::string("no updater public key configured"));
  }
  const auto key_text = decode_base64_text(config_.public_key_b64, "the updater public key");
  if (!key_text) return std::unexpected(key_text.error());
  const auto key = parse_public_key(*key_text);
  if (!key) return std::unexpected(key.error());
  const auto sig_text = decode_base64_text(release.signature, "the update signature");
  if (!sig_text) return std::unexpected(sig_text.error());
  const auto sig = parse_signature(*sig_text);
  if (!sig) return std::unexpected(sig.error());
  // Uses the digest gathered during the download if there is one, which avoids hashing the whole
  // installer again; otherwise the check runs over the bytes. The trusted comment is not consulted
  // until this has succeeded.
  const bool valid = installer.prehash ? verify_minisign_prehashed(*key, *sig, *installer.prehash)
                                       : verify_minisign(*key, *sig, installer.bytes);
  if (!valid) return std::unexpected(std::string("the update's signature is invalid"));

  // The manifest is not signed, so the signature must name the release it was made for:
  // otherwise an old, validly signed installer could be announced as a new version.
  const auto written = signed_version_field(sig->trusted_comment);
  if (!written) {
    return std::unexpected(std::string(
        "The update signature does not specify the version it was signed for, which "
        "`requireSignedVersion` requires. Re-sign and re-publish this release, or disable "
        "`requireSignedVersion`."));
  }
  // Compared as text, not by version order as in find_update, so a signature made for 0.2.0 is
  // refused when the manifest announces 0.3.0, even though the signature itself is valid.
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

#include "web_update/signature.hpp"

#include <sodium.h>

#include <algorithm>
#include <cstring>

namespace corvane::web_update {

namespace {

constexpr std::string_view kUntrustedPrefix = "untrusted comment: ";
constexpr std::string_view kTrustedPrefix = "trusted comment: ";

bool sodium_ready() {
  static const bool ready = sodium_init() >= 0;
  return ready;
}

std::string_view trim(std::string_view s) {
  const auto space = [](char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
  };
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  return s;
}

std::expected<std::vector<std::uint8_t>, std::string> decode_base64(std::string_view encoded,
                                                                    std::string_view what) {
  std::vector<std::uint8_t> out(encoded.size() / 4 * 3 + 3);
  std::size_t length = 0;
  const char* end = nullptr;
  if (sodium_base642bin(out.data(), out.size(), encoded.data(), encoded.size(), nullptr, &length,
                        &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != encoded.data() + encoded.size()) {
    return std::unexpected(std::string(what) + " is not valid base64");
  }
  out.resize(length);
  return out;
}

bool valid_utf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    std::size_t extra = 0;
    std::uint32_t cp = 0;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      extra = 1;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2;
      cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3;
      cp = c & 0x07;
    } else {
      return false;
    }
    if (i + extra >= s.size()) return false;
    for (std::size_t k = 1; k <= extra; ++k) {
      const auto cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    const std::uint32_t min[] = {0, 0x80, 0x800, 0x10000};
    if (cp < min[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += extra + 1;
  }
  return true;
}

// Splits minisign file text into lines, accepting LF and CRLF endings.
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const auto nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
  return lines;
}

}  // namespace

std::expected<std::string, std::string> decode_base64_text(std::string_view encoded,
                                                           std::string_view what) {
  auto bytes = decode_base64(trim(encoded), what);
  if (!bytes) return std::unexpected(bytes.error());
  std::string text(bytes->begin(), bytes->end());
  if (!valid_utf8(text)) return std::unexpected(std::string(what) + " is not valid UTF-8");
  return text;
}

std::expected<MinisignPublicKey, std::string> parse_public_key(std::string_view text) {
  const auto lines = lines_of(text);
  if (lines.size() < 2 || !lines[0].starts_with(kUntrustedPrefix)) {
    return std::unexpected("the public key is not in minisign format");
  }
  auto raw = decode_base64(trim(lines[1]), "the public key");
  if (!raw) return std::unexpected(raw.error());
  if (raw->size() != 42 || (*raw)[0] != 'E' || (*raw)[1] != 'd') {
    return std::unexpected("the public key is not a minisign Ed25519 key");
  }
  MinisignPublicKey key;
  std::copy_n(raw->begin() + 2, 8, key.key_id.begin());
  std::copy_n(raw->begin() + 10, 32, key.key.begin());
  return key;
}

std::expected<MinisignSignature, std::string> parse_signature(std::string_view text) {
  const auto lines = lines_of(text);
  if (lines.size() < 4 || !lines[0].starts_with(kUntrustedPrefix) ||
      !lines[2].starts_with(kTrustedPrefix)) {
    return std::unexpected("the signature is not in minisign format");
  }
  auto raw = decode_base64(trim(lines[1]), "the signature");
  if (!raw) return std::unexpected(raw.error());
  if (raw->size() != 74 || (*raw)[0] != 'E' || ((*raw)[1] != 'd' && (*raw)[1] != 'D')) {
    return std::unexpected("the signature is not a minisign Ed25519 signature");
  }
  auto global = decode_base64(trim(lines[3]), "the global signature");
  if (!global) return std::unexpected(global.error());
  if (global->size() != 64) return std::unexpected("the global signature has the wrong length");

  MinisignSignature sig;
  sig.prehashed = (*raw)[1] == 'D';
  std::copy_n(raw->begin() + 2, 8, sig.key_id.begin());
  std::copy_n(raw->begin() + 10, 64, sig.signature.begin());
  sig.trusted_comment = std::string(lines[2].substr(kTrustedPrefix.size()));
  std::copy_n(global->begin(), 64, sig.global_signature.begin());
  return sig;
}

namespace {

template <std::size_t N>
crypto_generichash_state& hash_state(std::array<unsigned char, N>& storage) {
  static_assert(sizeof(crypto_generichash_state) <= sizeof(storage));
  static_assert(alignof(crypto_generichash_state) <= 64);
  return *reinterpret_cast<crypto_generichash_state*>(storage.data());
}

// The global signature binds the trusted comment to the data's signature.
bool verify_global_signature(const MinisignPublicKey& key, const MinisignSignature& sig) {
  std::vector<std::uint8_t> global_message(sig.signature.begin(), sig.signature.end());
  global_message.insert(global_message.end(), sig.trusted_comment.begin(),
                        sig.trusted_comment.end());
  return crypto_sign_verify_detached(sig.global_signature.data(), global_message.data(),
                                     global_message.size(), key.key.data()) == 0;
}

}  // namespace

MinisignPrehash::MinisignPrehash() {
  (void)sodium_ready();
  static_assert(sizeof(MinisignDigest) == crypto_generichash_BYTES_MAX);
  crypto_generichash_init(&hash_state(state_), nullptr, 0, sizeof(MinisignDigest));
}

void MinisignPrehash::update(std::span<const std::uint8_t> piece) {
  crypto_generichash_update(&hash_state(state_), piece.data(), piece.size());
}

MinisignDigest MinisignPrehash::finish() {
  MinisignDigest digest{};
  crypto_generichash_final(&hash_state(state_), digest.data(), digest.size());
  return digest;
}

bool verify_minisign_prehashed(const MinisignPublicKey& key, const MinisignSignature& sig,
                               const MinisignDigest& digest) {
  if (!sodium_ready() || !sig.prehashed || key.key_id != sig.key_id) return false;
  return crypto_sign_verify_detached(sig.signature.data(), digest.data(), digest.size(),
                                     key.key.data()) == 0 &&
         verify_global_signature(key, sig);
}

bool verify_minisign(const MinisignPublicKey& key, const MinisignSignature& sig,
                     std::span<const std::uint8_t> data) {
  if (sig.prehashed) {
    MinisignPrehash hash;
    hash.update(data);
    return verify_minisign_prehashed(key, sig, hash.finish());
  }
  if (!sodium_ready() || key.key_id != sig.key_id) return false;
  return crypto_sign_verify_detached(sig.signature.data(), data.data(), data.size(),
                                     key.key.data()) == 0 &&
         verify_global_signature(key, sig);
}

std::optional<std::string_view> signed_version_field(std::string_view trusted_comment) {
  std::string_view rest = trusted_comment;
  while (true) {
    const auto tab = rest.find('\t');
    const std::string_view field = rest.substr(0, tab);
    if (field.starts_with("version:")) return field.substr(8);
    if (tab == std::string_view::npos) return std::nullopt;
    rest.remove_prefix(tab + 1);
  }
}

std::string_view without_leading_v(std::string_view written) {
  while (!written.empty() && written.front() == 'v') written.remove_prefix(1);
  return written;
}

std::expected<void, std::string> verify_bundle_signature(std::span<const std::uint8_t> bundle,
                                                         std::string_view signature_b64,
                                                         std::string_view version,
                                                         std::string_view public_key_b64) {
  if (public_key_b64.empty()) return std::unexpected("no updater public key configured");
  const auto key_text = decode_base64_text(public_key_b64, "the updater public key");
  if (!key_text) return std::unexpected(key_text.error());
  const auto key = parse_public_key(*key_text);
  if (!key) return std::unexpected(key.error());

  const auto sig_text = decode_base64_text(signature_b64, "the signature");
  if (!sig_text) return std::unexpected(sig_text.error());
  const auto sig = parse_signature(*sig_text);
  if (!sig) return std::unexpected(sig.error());

  if (!verify_minisign(*key, *sig, bundle)) {
    return std::unexpected("the bundle's signature is invalid");
  }

  // The signed trusted comment names the version, so a validly signed older bundle cannot
  // be passed off as a newer one.
  const auto written = signed_version_field(sig->trusted_comment);
  if (!written) return std::unexpected("the bundle's signature names no version");
  if (without_leading_v(*written) != version) {
    return std::unexpected("the bundle was signed for " + std::string(*written) + ", not " +
                           std::string(version));
  }
  return {};
}

}  // namespace corvane::web_update

// minisign verification over libsodium: public-key and signature files, the legacy Ed25519
// and the BLAKE2b-prehashed forms, and the global signature over the trusted comment.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::web_update {

using KeyId = std::array<std::uint8_t, 8>;

struct MinisignPublicKey {
  KeyId key_id{};
  std::array<std::uint8_t, 32> key{};
};

struct MinisignSignature {
  bool prehashed = false;  // "ED": the signature covers BLAKE2b-512 of the data
  KeyId key_id{};
  std::array<std::uint8_t, 64> signature{};
  std::string trusted_comment;  // the text after "trusted comment: "
  std::array<std::uint8_t, 64> global_signature{};
};

// Standard base64 with surrounding white space trimmed, decoded to UTF-8 text.
std::expected<std::string, std::string> decode_base64_text(std::string_view encoded,
                                                           std::string_view what);
std::expected<MinisignPublicKey, std::string> parse_public_key(std::string_view text);
std::expected<MinisignSignature, std::string> parse_signature(std::string_view text);
// True when `sig` was made over `data` by `key` and its trusted comment is intact.
bool verify_minisign(const MinisignPublicKey& key, const MinisignSignature& sig,
                     std::span<const std::uint8_t> data);

using MinisignDigest = std::array<std::uint8_t, 64>;

// The BLAKE2b-512 digest that a prehashed signature covers, fed piece by piece, so that large
// data can be hashed while it arrives instead of in a second pass over it.
class MinisignPrehash {
 public:
  MinisignPrehash();
  void update(std::span<const std::uint8_t> piece);
  // The digest of everything fed so far; call once, after the last piece.
  MinisignDigest finish();

 private:
  // libsodium's hash state, kept opaque here (its size and alignment are checked where the
  // state is used).
  static constexpr std::size_t kStateBytes = 384;
  alignas(64) std::array<unsigned char, kStateBytes> state_{};
};

// As verify_minisign for a prehashed signature, given the digest of the data instead of the
// data; false for a legacy signature, which covers the data itself.
bool verify_minisign_prehashed(const MinisignPublicKey& key, const MinisignSignature& sig,
                               const MinisignDigest& digest);

// The value of the first tab-separated field of a trusted comment that starts with "version:",
// as written; nothing when no field does.
std::optional<std::string_view> signed_version_field(std::string_view trusted_comment);
// A signed version compares without the leading letters v it may be written with.
std::string_view without_leading_v(std::string_view written);

// The whole bundle check: `public_key_b64` and `signature_b64` are base64 of the minisign
// files; the trusted comment must name `version`.
std::expected<void, std::string> verify_bundle_signature(std::span<const std::uint8_t> bundle,
                                                         std::string_view signature_b64,
                                                         std::string_view version,
                                                         std::string_view public_key_b64);

}  // namespace corvane::web_update

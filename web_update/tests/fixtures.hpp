// Test helpers: temporary folders, ZIP archives built in memory, and keys and signatures
// made by the real minisign tool.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::web_update::testing {

using Bytes = std::vector<std::uint8_t>;

Bytes to_bytes(std::string_view text);
std::string base64(std::string_view text);
std::string read_file(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, std::string_view text);

// A fresh folder under the system temporary folder, removed with everything in it.
class TempDir {
 public:
  TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir();
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

struct ZipEntry {
  std::string name;
  std::string data;      // ignored for directory entries (names ending in a slash)
  bool compress = true;  // deflate, else stored
  bool encrypt = false;  // AES-256 with a password
};
Bytes make_zip(const std::vector<ZipEntry>& entries);
// A bundle with index.html and one asset.
Bytes simple_bundle(std::string_view marker = "bundle");

// A password-less minisign key pair made by `minisign -G -W`.
class MinisignKey {
 public:
  MinisignKey();
  // The public-key file, base64 encoded, as the updater setting holds it.
  std::string public_key_b64() const;
  // The signature file of `data`; legacy = `-l` (plain Ed25519), else prehashed.
  std::string sign(const Bytes& data, std::string_view trusted_comment, bool legacy = false) const;
  std::string sign_b64(const Bytes& data, std::string_view version, bool legacy = false) const {
    return base64(sign(data, "timestamp:1700000000\tversion:" + std::string(version), legacy));
  }
  // Base64 signature files of `data` for many versions at once (one shell, two signers).
  std::vector<std::string> sign_many_b64(const Bytes& data,
                                         const std::vector<std::string>& versions) const;
  const std::filesystem::path& secret_key_path() const { return secret_; }

 private:
  TempDir dir_;
  std::filesystem::path public_, secret_;
};

// Runs a shell command; true when it exits with status 0.
bool run(const std::string& command);

}  // namespace corvane::web_update::testing

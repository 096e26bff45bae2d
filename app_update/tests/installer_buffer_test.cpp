/*
 * Tests that InstallerBuffer gives back exactly the bytes appended to it and, when asked, a digest
 * that a real minisign signature verifies against. Each test builds a predictable byte pattern,
 * feeds it through fill() in uneven pieces and inspects the Installer that finish() returns.
 */
#include "app_update/installer_buffer.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "web_update/tests/fixtures.hpp"

namespace corvane::app_update {
namespace {

using web_update::testing::Bytes;
using web_update::testing::MinisignKey;

// The i / 977 term breaks the 256-byte cycle that i * 131 alone would have: bytes 0 and 256 are
// both 0, but byte 1024 is 1. Data put back at the wrong offset therefore shows up in the
// comparison.
Bytes pattern(std::size_t size) {
  Bytes bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 131 + i / 977);
  return bytes;
}

// Feeds `data` in pieces of the given sizes, over and over, as a download delivers it.
Installer fill(InstallerBuffer& buffer, const Bytes& data,
               std::initializer_list<std::size_t> sizes) {
  std::size_t at = 0;
  for (std::size_t i = 0; at < data.size(); ++i) {
    // The last piece is cut to what is left: 1 MiB + 3 bytes in pieces of 4096 gives 256 full
    // pieces and one of 3. The list must not be empty and needs a nonzero size, or the loop could
    // not advance.
    const std::size_t n = std::min(*(sizes.begin() + i % sizes.size()), data.size() - at);
    buffer.append(std::span(data).subspan(at, n));
    at += n;
  }
  return buffer.finish();
}

TEST(InstallerBuffer, KeepsEveryByteAndHashesExactlyThemWhileTheyArrive) {
  const MinisignKey key;
  const auto key_text = web_update::decode_base64_text(key.public_key_b64(), "key");
  ASSERT_TRUE(key_text);
  const auto public_key = web_update::parse_public_key(*key_text);
  ASSERT_TRUE(public_key);

  // Several hashing steps, odd piece sizes, and a buffer that has to move while the hashing
  // runs unless the size was announced.
  const Bytes data = pattern(3 * 1024 * 1024 + 12345);
  const auto sig = web_update::parse_signature(key.sign(data, "version:0.3.0"));
  ASSERT_TRUE(sig);
  Bytes changed_bytes = data;
  // One flipped bit beyond the first 2 MiB: the digest has to cover late bytes too for the
  // signature to fail.
  changed_bytes[2 * 1024 * 1024 + 7] ^= 0x40;
  const Bytes& changed = changed_bytes;

  for (const bool announced : {true, false}) {
    for (const Bytes* input : {&data, &changed}) {
      InstallerBuffer buffer(true);
      if (announced) buffer.reserve(input->size());
      const Installer installer = fill(buffer, *input, {16384, 1, 70000, 5000});
      EXPECT_EQ(installer.bytes, *input) << "announced=" << announced;
      ASSERT_TRUE(installer.prehash.has_value());
      EXPECT_EQ(web_update::verify_minisign_prehashed(*public_key, *sig, *installer.prehash),
                input == &data)
          << "announced=" << announced << " changed=" << (input == &changed);
    }
  }
}

TEST(InstallerBuffer, HashesNothingWhenNoDigestIsWanted) {
  const Bytes data = pattern(1024 * 1024 + 3);
  InstallerBuffer buffer(false);
  const Installer installer = fill(buffer, data, {4096});
  EXPECT_EQ(installer.bytes, data);
  EXPECT_FALSE(installer.prehash.has_value());
}

}  // namespace
}  // namespace corvane::app_update

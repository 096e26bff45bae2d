// Signatures come from the real minisign tool; verification is ours.
#include <gtest/gtest.h>

#include <algorithm>

#include "fixtures.hpp"
#include "web_update/signature.hpp"

namespace corvane::web_update {
namespace {

using testing::base64;
using testing::Bytes;
using testing::MinisignKey;

class SignatureTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    key_ = new MinisignKey();
    other_key_ = new MinisignKey();
  }
  static void TearDownTestSuite() {
    delete key_;
    delete other_key_;
  }
  static MinisignKey* key_;
  static MinisignKey* other_key_;
  const Bytes body_ = testing::to_bytes("PK... bundle bytes");
};
MinisignKey* SignatureTest::key_ = nullptr;
MinisignKey* SignatureTest::other_key_ = nullptr;

// Replaces the trusted comment line of a signature file (the global signature no longer
// matches it).
std::string with_trusted_comment(const std::string& sig, const std::string& comment) {
  const auto start = sig.find("trusted comment: ", sig.find('\n'));
  const auto end = sig.find('\n', start);
  return sig.substr(0, start) + "trusted comment: " + comment + sig.substr(end);
}

TEST_F(SignatureTest, AcceptsPrehashedAndLegacySignatures) {
  for (bool legacy : {false, true}) {
    const auto sig = key_->sign_b64(body_, "0.3.1", legacy);
    EXPECT_TRUE(verify_bundle_signature(body_, sig, "0.3.1", key_->public_key_b64()))
        << "legacy=" << legacy;
    // Surrounding white space around both base64 texts is trimmed.
    EXPECT_TRUE(verify_bundle_signature(body_, "  " + sig + "\n", "0.3.1",
                                        "\n" + key_->public_key_b64() + " "));
  }
}

TEST_F(SignatureTest, ParsesMinisignFiles) {
  const auto sig = parse_signature(key_->sign(body_, "version:0.3.1"));
  ASSERT_TRUE(sig);
  EXPECT_TRUE(sig->prehashed);
  EXPECT_EQ(sig->trusted_comment, "version:0.3.1");
  const auto legacy = parse_signature(key_->sign(body_, "version:0.3.1", true));
  ASSERT_TRUE(legacy);
  EXPECT_FALSE(legacy->prehashed);
}

TEST_F(SignatureTest, RefusesWhatIsNotExactlySigned) {
  const std::string good = key_->sign(body_, "timestamp:1\tversion:0.3.1");
  Bytes tampered_body = body_;
  tampered_body.back() ^= 1;
  struct Case {
    const char* name;
    Bytes body;
    std::string signature_b64;
    std::string key_b64;
  };
  const Case cases[] = {
      {"tampered body", tampered_body, base64(good), key_->public_key_b64()},
      {"tampered trusted comment", body_,
       base64(with_trusted_comment(good, "timestamp:1\tversion:9.9.9")), key_->public_key_b64()},
      {"another key", body_, base64(good), other_key_->public_key_b64()},
      {"legacy, tampered body", tampered_body, base64(key_->sign(body_, "version:0.3.1", true)),
       key_->public_key_b64()},
  };
  for (const auto& c : cases) {
    const auto r = verify_bundle_signature(c.body, c.signature_b64, "0.3.1", c.key_b64);
    ASSERT_FALSE(r) << c.name;
    EXPECT_EQ(r.error(), "the bundle's signature is invalid") << c.name;
  }
}

TEST_F(SignatureTest, RefusesAKeyIdMismatchEvenWithTheRightKeyBytes) {
  // Same Ed25519 key, different key id in the public-key file.
  const auto decoded = decode_base64_text(key_->public_key_b64(), "the key");
  ASSERT_TRUE(decoded);
  auto key = parse_public_key(*decoded);
  ASSERT_TRUE(key);
  key->key_id[0] ^= 0xff;
  const auto sig = parse_signature(key_->sign(body_, "version:0.3.1"));
  ASSERT_TRUE(sig);
  EXPECT_FALSE(verify_minisign(*key, *sig, body_));
  key->key_id[0] ^= 0xff;
  EXPECT_TRUE(verify_minisign(*key, *sig, body_));
}

TEST_F(SignatureTest, VerifiesAPrehashedSignatureFromTheDigestOfDataFedInPieces) {
  const auto decoded = decode_base64_text(key_->public_key_b64(), "the key");
  ASSERT_TRUE(decoded);
  const auto key = parse_public_key(*decoded);
  ASSERT_TRUE(key);
  const auto digest_of = [](const Bytes& data, std::size_t piece) {
    MinisignPrehash hash;
    for (std::size_t at = 0; at < data.size(); at += piece) {
      hash.update(std::span(data).subspan(at, std::min(piece, data.size() - at)));
    }
    return hash.finish();
  };
  const auto prehashed = parse_signature(key_->sign(body_, "version:0.3.1"));
  const auto legacy = parse_signature(key_->sign(body_, "version:0.3.1", true));
  const auto retold =
      parse_signature(with_trusted_comment(key_->sign(body_, "version:0.3.1"), "version:9.9.9"));
  ASSERT_TRUE(prehashed && legacy && retold);
  Bytes tampered = body_;
  tampered.front() ^= 1;

  EXPECT_TRUE(verify_minisign_prehashed(*key, *prehashed, digest_of(body_, 1)));
  EXPECT_TRUE(verify_minisign_prehashed(*key, *prehashed, digest_of(body_, 5)));
  EXPECT_FALSE(verify_minisign_prehashed(*key, *prehashed, digest_of(tampered, 5)));
  EXPECT_FALSE(verify_minisign_prehashed(*key, *retold, digest_of(body_, 5)));
  // A legacy signature covers the data itself, never a digest.
  EXPECT_FALSE(verify_minisign_prehashed(*key, *legacy, digest_of(body_, 5)));
}

TEST_F(SignatureTest, ChecksTheSignedVersion) {
  struct Case {
    const char* comment;
    const char* version;
    const char* error;  // nullptr: accepted
  };
  const Case cases[] = {
      {"timestamp:1\tversion:0.3.1", "0.3.1", nullptr},
      {"version:v0.3.1", "0.3.1", nullptr},
      {"version:vv0.3.1\tversion:0.9.9", "0.3.1", nullptr},  // the first field decides
      {"timestamp:1\tversion:0.3.0", "0.3.1", "the bundle was signed for 0.3.0, not 0.3.1"},
      {"version:v0.3.0", "0.3.1", "the bundle was signed for v0.3.0, not 0.3.1"},
      {"version:0.3.1", "v0.3.1", "the bundle was signed for 0.3.1, not v0.3.1"},
      {"version: 0.3.1", "0.3.1", "the bundle was signed for  0.3.1, not 0.3.1"},
      {"timestamp:1\tfile:x.zip", "0.3.1", "the bundle's signature names no version"},
      {"timestamp:1 version:0.3.1", "0.3.1", "the bundle's signature names no version"},
  };
  for (const auto& c : cases) {
    const auto r = verify_bundle_signature(body_, base64(key_->sign(body_, c.comment)), c.version,
                                           key_->public_key_b64());
    if (c.error == nullptr) {
      EXPECT_TRUE(r) << c.comment << ": " << (r ? "" : r.error());
    } else {
      ASSERT_FALSE(r) << c.comment;
      EXPECT_EQ(r.error(), c.error) << c.comment;
    }
  }
}

TEST_F(SignatureTest, ReportsUnreadableKeysAndSignatures) {
  const auto sig = key_->sign_b64(body_, "0.3.1");
  EXPECT_EQ(verify_bundle_signature(body_, sig, "0.3.1", "").error(),
            "no updater public key configured");
  const std::pair<std::string, std::string> broken[] = {
      {"not base64!", key_->public_key_b64()},
      {base64("\xff\xfe"), key_->public_key_b64()},
      {base64("untrusted comment: x\nRWQ=\n"), key_->public_key_b64()},
      {base64("just text"), key_->public_key_b64()},
      {sig, "not base64!"},
      {sig, base64("untrusted comment: x\nAAAA\n")},
  };
  for (const auto& [s, k] : broken) {
    const auto r = verify_bundle_signature(body_, s, "0.3.1", k);
    ASSERT_FALSE(r);
    EXPECT_NE(r.error(), "the bundle's signature is invalid");
    EXPECT_FALSE(r.error().empty());
  }
}

}  // namespace
}  // namespace corvane::web_update

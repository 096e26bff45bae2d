// minisign key and signature parsing and the whole bundle check over arbitrary text: never
// crash, and never accept a signature that the fixed key did not make.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "web_update/signature.hpp"

namespace {
// A public key with no known secret key in use: nothing fuzzed may verify under it.
constexpr std::string_view kPublicKeyB64 =
    "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXkgMQpSV1FCQWdNRUJRWUhDQUVDQXdRRkJnY0lBUUlEQk"
    "FVR0J3Z0JBZ01FQlFZSENBRUNBd1FGQmdjSQo=";
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace corvane::web_update;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)parse_public_key(text);
  if (const auto sig = parse_signature(text)) {
    if (sig->trusted_comment.find('\n') != std::string::npos) std::abort();
  }
  (void)decode_base64_text(text, "input");
  const std::uint8_t body[] = {'P', 'K', 3, 4};
  if (verify_bundle_signature(body, text, "0.3.0", kPublicKeyB64)) std::abort();
  return 0;
}

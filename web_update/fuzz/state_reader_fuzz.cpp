// state.json and .corvane-bundle.json readers: never crash, and whatever they accept
// survives a write and a second read unchanged.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "web_update/state_file.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (const auto state = corvane::web_update::parse_state(text)) {
    const auto again =
        corvane::web_update::parse_state(corvane::web_update::serialize_state(*state));
    if (!again || !(*again == *state)) std::abort();
  }
  if (const auto meta = corvane::web_update::parse_bundle_meta(text)) {
    const auto again =
        corvane::web_update::parse_bundle_meta(corvane::web_update::serialize_bundle_meta(*meta));
    if (!again || !(*again == *meta)) std::abort();
  }
  return 0;
}

#include "shell/page_table.hpp"

#include <brotli/decode.h>

#include <algorithm>

namespace corvane::shell {

const PageTable::Entry* PageTable::find(std::string_view path) const {
  auto it = std::lower_bound(entries_.begin(), entries_.end(), path,
                             [](const Entry& e, std::string_view p) { return e.path < p; });
  if (it == entries_.end() || it->path != path) return nullptr;
  return &*it;
}

std::optional<std::vector<std::uint8_t>> PageTable::get(std::string_view path) const {
  const Entry* e = find(path);
  if (e == nullptr) return std::nullopt;
  std::vector<std::uint8_t> out(e->raw_size);
  std::size_t decoded = out.size();
  if (BrotliDecoderDecompress(e->packed_size, blob_ + e->offset, &decoded, out.data()) !=
          BROTLI_DECODER_RESULT_SUCCESS ||
      decoded != e->raw_size) {
    return std::nullopt;
  }
  return out;
}

std::string_view PageTable::script_hashes(std::string_view html_key) const {
  const Entry* e = find(html_key);
  return e == nullptr ? std::string_view() : e->script_hashes;
}

std::vector<std::string_view> PageTable::paths() const {
  std::vector<std::string_view> r;
  r.reserve(entries_.size());
  for (const auto& e : entries_) r.push_back(e.path);
  return r;
}

}  // namespace corvane::shell

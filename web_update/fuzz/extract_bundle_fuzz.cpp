// extract_bundle over arbitrary archives: never crash, never write outside the target, and
// never leave more than the limit on disk.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "web_update/extract.hpp"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // One scratch folder per process, removed when the fuzzer exits.
  struct Scratch {
    fs::path path = fs::temp_directory_path() / ("corvane-fuzz-" + std::to_string(::getpid()));
    Scratch() { fs::create_directories(path); }
    ~Scratch() {
      std::error_code ec;
      fs::remove_all(path, ec);
    }
  };
  static const Scratch scratch;
  const fs::path& root = scratch.path;
  constexpr std::uint64_t kLimit = 1 << 20;
  const fs::path target = root / "target";
  (void)corvane::web_update::extract_bundle({data, size}, target, kLimit);

  std::uintmax_t total = 0;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::end(it);
       it.increment(ec)) {
    const fs::path rel = it->path().lexically_relative(root);
    if (rel.empty() || *rel.begin() != "target") std::abort();  // escaped the target
    if (it->is_symlink()) std::abort();
    if (it->is_regular_file()) total += it->file_size();
  }
  if (total > kLimit) std::abort();
  fs::remove_all(target, ec);
  return 0;
}

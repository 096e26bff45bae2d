// Installs one signed bundle through WebUpdates::install, as web_update_install does, and
// reports the elapsed time and the process's peak resident memory.
//   bundle_install_bench <bundle.zip> <signature.b64> <public-key.b64> <version> <updates-dir>
// Output: "<seconds> <peak-bytes>". The bundle is mapped from the page cache inside the
// timed span: in the shell the page hands over bytes already in memory, while the baseline
// tools read the same file from the page cache.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "web_update/file_io.hpp"
#include "web_update/web_updates.hpp"

namespace wu = corvane::web_update;

static std::string slurp(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: %s bundle.zip signature.b64 key.b64 version updates-dir\n",
                 argv[0]);
    return 2;
  }
  const std::string signature = slurp(argv[2]);
  const std::string key = slurp(argv[3]);
  const auto updates = wu::WebUpdates::init(argv[5], false);

  const auto start = std::chrono::steady_clock::now();
  const wu::Fd fd(::open(argv[1], O_RDONLY | O_CLOEXEC));
  struct stat st {};
  if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  const auto size = static_cast<std::size_t>(st.st_size);
  void* map = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd.get(), 0);
  if (map == MAP_FAILED) {
    std::perror("mmap");
    return 1;
  }
  const std::span<const std::uint8_t> body(static_cast<const std::uint8_t*>(map), size);
  wu::InstallRequest request{true, body, argv[4], signature, "1"};
  const auto installed = updates->install(request, key);
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  if (!installed) {
    std::fprintf(stderr, "install failed: %s\n", installed.error().c_str());
    return 1;
  }
  ::munmap(map, size);
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("%.3f %lld\n", elapsed.count(), static_cast<long long>(usage.ru_maxrss) * 1024);
  return 0;
}

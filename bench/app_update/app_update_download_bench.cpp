// Runs app_update_install against a manifest whose installer is served over HTTPS, with every
// progress message turned into the page script the bridge would evaluate for it, and reports
// the seconds from the call to the "finished" message and to the moment the verified installer
// is handed over to be started.
//   app_update_download_bench <endpoint> <ca-file> <public-key.b64>
// Output: "<seconds to ready> <seconds to finished> <progress messages> <installer bytes>".
#include <chrono>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "app_update/commands.hpp"
#include "shell/bridge/channels.hpp"

namespace au = corvane::app_update;
using Clock = std::chrono::steady_clock;

namespace {

std::string slurp(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class BenchArgs final : public au::CallArgs {
 public:
  BenchArgs(std::string endpoint, std::optional<Clock::time_point>& finished, std::size_t& count)
      : endpoint_(std::move(endpoint)), finished_(finished), count_(count) {}
  std::expected<std::string, std::string> string(std::string_view) const override {
    return endpoint_;
  }
  std::expected<au::ProgressSink, std::string> channel(std::string_view) const override {
    return [this](const nlohmann::ordered_json& message) {
      // What the bridge does with each message before the main thread evaluates it.
      const std::string script =
          corvane::shell::bridge::Channels::delivery_script(1, count_, message);
      ++count_;
      if (script.empty()) std::abort();
      if (message["event"] == "finished") finished_ = Clock::now();
    };
  }

 private:
  std::string endpoint_;
  std::optional<Clock::time_point>& finished_;
  std::size_t& count_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s endpoint ca-file public-key.b64\n", argv[0]);
    return 2;
  }
  au::Settings settings;
  settings.updater_public_key = slurp(argv[3]);
  settings.current_version = "0.2.2";
  settings.https.ca_file = argv[2];
  std::size_t installer_bytes = 0;
  Clock::time_point ready;
  settings.start_installer = [&](std::span<const std::uint8_t> installer) {
    ready = Clock::now();
    installer_bytes = installer.size();
    return std::expected<void, std::string>{};
  };
  std::optional<Clock::time_point> finished;
  std::size_t messages = 0;
  const BenchArgs args(argv[1], finished, messages);

  const auto start = Clock::now();
  const au::Result result = au::commands()[1].run(settings, args);
  if (!result || !finished) {
    std::fprintf(stderr, "install failed: %s\n",
                 result ? "no finished message" : result.error().c_str());
    return 1;
  }
  const std::chrono::duration<double> to_ready = ready - start;
  const std::chrono::duration<double> to_finished = *finished - start;
  std::printf("%.3f %.3f %zu %zu\n", to_ready.count(), to_finished.count(), messages,
              installer_bytes);
  return 0;
}

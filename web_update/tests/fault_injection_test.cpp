// Kills a process at random moments while it installs, applies, confirms, resets and saves,
// then starts a fresh process over the same directory and checks that the persisted state
// is whole, that nothing saved before the kill was lost, and that only healthy bundles are
// ever served.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <random>

#include "fixtures.hpp"
#include "web_update/constants.hpp"
#include "web_update/semver.hpp"
#include "web_update/web_updates.hpp"

namespace corvane::web_update {
namespace {

namespace fs = std::filesystem;
using testing::Bytes;

constexpr int kKills = 200;
constexpr int kVersionPool = 420;

std::string pool_version(int i) {
  return "0.3." + std::to_string(i);
}

std::string one_line(const StateFile& s) {
  nlohmann::json j;
  j["active"] = s.active ? nlohmann::json(*s.active) : nlohmann::json(nullptr);
  j["confirmed"] = s.confirmed;
  j["launches"] = s.launches;
  j["staged"] = s.staged ? nlohmann::json(*s.staged) : nlohmann::json(nullptr);
  j["bad"] = s.bad;
  return j.dump();
}

// Writes one report line in a single write so a kill never leaves half a line.
void report(int fd, char kind, const std::string& payload) {
  const std::string line = std::string(1, kind) + " " + payload + "\n";
  if (::write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size())) _exit(3);
}

// The state an operation will leave, announced before it runs.
StateFile after_install(StateFile s, const std::string& v) {
  s.staged = v;
  return s;
}
StateFile after_apply(StateFile s) {
  s.active = std::exchange(s.staged, std::nullopt);
  s.confirmed = false;
  s.launches = 1;
  return s;
}
StateFile after_confirm(StateFile s) {
  if (s.active && !s.confirmed) {
    s.confirmed = true;
    s.launches = 0;
  }
  return s;
}
StateFile after_reset(StateFile s) {
  s.active.reset();
  s.staged.reset();
  s.confirmed = false;
  s.launches = 0;
  return s;
}

struct Signed {
  std::string version;
  std::string signature;
};

// The child: runs the commands in a loop until it is killed. Never returns.
[[noreturn]] void churn(const fs::path& dir, const Bytes& body, const std::vector<Signed>& pool,
                        const std::string& key, int fd, unsigned seed) {
  std::mt19937 rng(seed);
  report(fd, 'I', "*");
  const auto updates = WebUpdates::init(dir, false);
  report(fd, 'D', one_line(updates->state_snapshot()));
  while (true) {
    StateFile s = updates->state_snapshot();
    const std::string current = updates->current_web_version();
    const auto next = std::ranges::find_if(pool, [&](const Signed& p) {
      return is_newer(p.version, current) && std::ranges::find(s.bad, p.version) == s.bad.end();
    });
    if (next == pool.end() || rng() % 4 == 0) {
      report(fd, 'I', one_line(after_reset(s)));
      updates->reset();
    } else {
      report(fd, 'I', one_line(after_install(s, next->version)));
      InstallRequest r{true, body, next->version, next->signature, "1"};
      if (!updates->install(r, key)) _exit(4);
      s = updates->state_snapshot();
      report(fd, 'D', one_line(s));
      report(fd, 'I', one_line(after_apply(s)));
      if (!updates->apply()) _exit(5);
      s = updates->state_snapshot();
      report(fd, 'D', one_line(s));
      if (rng() % 3 != 0) {
        report(fd, 'I', one_line(after_confirm(s)));
        updates->confirm();
      }
    }
    report(fd, 'D', one_line(updates->state_snapshot()));
    report(fd, 'I', one_line(updates->state_snapshot()));
    updates->save();
    report(fd, 'D', one_line(updates->state_snapshot()));
  }
}

std::optional<StateFile> parse_line(const std::string& payload) {
  if (payload == "*") return std::nullopt;
  return parse_state(payload);
}

bool healthy(const fs::path& dir, const std::string& version, const std::string& index) {
  const auto meta = read_bundle_meta(dir / version);
  return is_newer(version, EMBEDDED_WEB_VERSION) &&
         testing::read_file(dir / version / "index.html") == index && meta &&
         meta->version == version && meta->native_api == NATIVE_API;
}

TEST(FaultInjection, StateSurvivesKillsAtRandomMoments) {
  testing::TempDir tmp;
  const fs::path dir = tmp.path() / "web-updates";
  const testing::MinisignKey key;
  // A bundle big enough that kills land inside unpacking too.
  std::string blob(256 * 1024, '\0');
  std::mt19937 fill(7);
  for (auto& c : blob) c = static_cast<char>(fill());
  const std::string index = "<!doctype html><p>churn</p>";
  const Bytes body = testing::make_zip(
      {{"index.html", index}, {"assets/blob.bin", blob, false}, {"assets/app.js", "x()"}});
  std::vector<std::string> versions;
  for (int i = 0; i < kVersionPool; ++i) versions.push_back(pool_version(i));
  const auto signatures = key.sign_many_b64(body, versions);
  std::vector<Signed> pool;
  for (int i = 0; i < kVersionPool; ++i) pool.push_back({versions[i], signatures[i]});
  const std::string public_key = key.public_key_b64();

  WebUpdates::init(dir, false);  // the first start writes state.json
  std::mt19937 rng(12345);
  int mid_operation = 0;
  for (int kill = 0; kill < kKills; ++kill) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(fds[0]);
      ::close(STDERR_FILENO);  // rollback lines of the churning child are expected
      churn(dir, body, pool, public_key, fds[1], static_cast<unsigned>(kill));
    }
    ::close(fds[1]);
    ::usleep(std::uniform_int_distribution<int>(0, 30000)(rng));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped on its own, status " << status;

    std::string lines;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) lines.append(buffer, n);
    ::close(fds[0]);

    // What the disk must hold now: the last finished state, or the announced one.
    std::optional<StateFile> done, intent;
    bool intent_known = false, open_intent = false;
    std::size_t start = 0;
    for (std::size_t end; (end = lines.find('\n', start)) != std::string::npos; start = end + 1) {
      const std::string line = lines.substr(start, end - start);
      if (line[0] == 'D') {
        done = parse_line(line.substr(2));
        open_intent = false;
      } else {
        intent = parse_line(line.substr(2));
        intent_known = intent.has_value();
        open_intent = true;
      }
    }
    const auto on_disk = parse_state(testing::read_file(dir / "state.json"));
    ASSERT_TRUE(on_disk) << "state.json is not whole after kill " << kill;
    if (open_intent) ++mid_operation;
    if (done && (!open_intent || intent_known)) {
      const bool matches = *on_disk == *done || (open_intent && *on_disk == *intent);
      ASSERT_TRUE(matches) << "kill " << kill << ": disk " << one_line(*on_disk) << " last "
                           << one_line(*done);
    }

    // A fresh process starts over the directory.
    const pid_t fresh = ::fork();
    ASSERT_GE(fresh, 0);
    if (fresh == 0) {
      ::close(STDERR_FILENO);
      WebUpdates::init(dir, false);
      _exit(0);
    }
    ::waitpid(fresh, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    const auto after = parse_state(testing::read_file(dir / "state.json"));
    ASSERT_TRUE(after) << "kill " << kill;
    EXPECT_EQ(after->staged, std::nullopt);
    if (after->active) {
      ASSERT_TRUE(healthy(dir, *after->active, index))
          << "kill " << kill << " serves a broken " << *after->active;
    }
    // Nothing saved before the kill is lost: bad only grows, a confirmed bundle stays, a
    // staged one is promoted, an unconfirmed trial is rolled back.
    for (const auto& v : on_disk->bad) {
      EXPECT_NE(std::ranges::find(after->bad, v), after->bad.end()) << "kill " << kill;
    }
    if (on_disk->staged) {
      EXPECT_EQ(after->active, on_disk->staged) << "kill " << kill;
    } else if (on_disk->active && on_disk->confirmed) {
      EXPECT_EQ(after->active, on_disk->active) << "kill " << kill;
      EXPECT_TRUE(after->confirmed);
    } else if (on_disk->active && on_disk->launches > 0) {
      EXPECT_EQ(after->active, std::nullopt) << "kill " << kill;
      EXPECT_EQ(after->bad.back(), *on_disk->active) << "kill " << kill;
    }
    for (const auto& e : fs::directory_iterator(dir)) {
      const std::string name = e.path().filename();
      EXPECT_FALSE(name.ends_with(".partial")) << "kill " << kill << " left " << name;
      if (e.is_directory()) {
        EXPECT_EQ(after->active, name) << "kill " << kill;
      }
    }
  }
  // The kills must have landed inside operations, not only between them.
  EXPECT_GT(mid_operation, kKills / 4);
  std::printf("fault injection: %d kills, %d inside an operation, %zu versions rolled back\n",
              kKills, mid_operation, read_state_file(dir / "state.json").bad.size());
}

}  // namespace
}  // namespace corvane::web_update

/*
 * Runs a Python HTTPS server as a child process for as long as the fixture object lives. The
 * constructor has the certificates made in the temporary directory, forks the server and blocks
 * until its port arrives through a pipe, so url() works as soon as the object exists.
 */
#include "app_update/tests/https_fixture.hpp"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace corvane::app_update::testing {

namespace {

std::filesystem::path source_dir() {
  const char* dir = std::getenv("CORVANE_SOURCE_DIR");
  if (dir == nullptr) throw std::runtime_error("CORVANE_SOURCE_DIR is not set");
  return dir;
}

}  // namespace

HttpsServer::HttpsServer() {
  const auto tests = source_dir() / "app_update" / "tests";
  if (!web_update::testing::run("bash '" + (tests / "make_test_ca.sh").string() + "' '" +
                                dir_.path().string() + "'")) {
    throw std::runtime_error("could not make the test CA");
  }
  std::filesystem::create_directories(files());

  int out[2];
  if (pipe(out) != 0) throw std::runtime_error("pipe failed");
  const std::string script = (tests / "https_server.py").string();
  const std::string files_dir = files().string();
  const std::string cert = (dir_.path() / "server.pem").string();
  const std::string key = (dir_.path() / "server.key").string();
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    close(out[1]);
    execlp("python3", "python3", script.c_str(), files_dir.c_str(), cert.c_str(), key.c_str(),
           static_cast<char*>(nullptr));
    // Reached only when execlp fails. _exit leaves the stdio buffers and exit handlers copied from
    // the parent alone.
    _exit(127);
  }
  // While the parent held this write end open, a child that died early would never give end of
  // file, and the read loop would hang.
  close(out[1]);
  // The server prints its port once it listens.
  std::string line;
  char c = 0;
  while (read(out[0], &c, 1) == 1 && c != '\n') line += c;
  close(out[0]);
  // atoi gives 0 for an empty or non-numeric line, which the check below turns into the exception.
  port_ = std::atoi(line.c_str());
  if (port_ <= 0) throw std::runtime_error("the HTTPS test server did not start");
}

HttpsServer::~HttpsServer() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    // Reaps the child before dir_, which holds the files it serves, is destroyed.
    waitpid(pid_, nullptr, 0);
  }
}

std::string HttpsServer::url(std::string_view path) const {
  return "https://127.0.0.1:" + std::to_string(port_) + "/" + std::string(path);
}

}  // namespace corvane::app_update::testing

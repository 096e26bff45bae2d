// The runtime double's line to the test: one loopback TCP connection carrying JSON objects, one
// per line. What the host does goes out as events; what the test wants the webview to do comes
// in as commands, handed to the UI thread (the thread that created the environment), where
// WebView2 raises all its events.
#pragma once

#include <winsock2.h>
// After winsock2.h:
#include <windows.h>

#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

namespace corvane::webview2_double {

class ControlChannel {
 public:
  // Connects to 127.0.0.1:`port`; `on_command` runs on the calling (UI) thread's message loop.
  static ControlChannel* open(unsigned short port,
                              std::function<void(const nlohmann::json&)> on_command);

  void send(const nlohmann::json& event);

 private:
  ControlChannel() = default;
  static LRESULT CALLBACK window_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  void read_lines();

  SOCKET socket_ = INVALID_SOCKET;
  HWND ui_ = nullptr;
  std::mutex send_lock_;
  std::function<void(const nlohmann::json&)> on_command_;
  std::thread reader_;
};

}  // namespace corvane::webview2_double

/*
 * Carries JSON lines between the test's socket and the UI thread. A detached thread reads the
 * socket, cuts the bytes into lines and posts each line to a message-only window; the window
 * procedure parses it and calls the command handler on the thread that called open. Events go
 * straight out through send, under a lock. The caller of open has to run a message loop, or no
 * command is handled.
 */
#include "shell/platform/windows/tests/webview2_double/control_channel.hpp"

namespace corvane::webview2_double {

namespace {

constexpr UINT kCommand = WM_APP + 7;
constexpr wchar_t kWindowClass[] = L"CorvaneWebView2DoubleChannel";

}  // namespace

ControlChannel* ControlChannel::open(unsigned short port,
                                     std::function<void(const nlohmann::json&)> on_command) {
  WSADATA wsa{};
  if (WSAStartup(MAKEWORD(2, 2), &wsa) != 0) return nullptr;
  const SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (s == INVALID_SOCKET) return nullptr;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    closesocket(s);
    return nullptr;
  }

  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = window_proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = kWindowClass;
  RegisterClassExW(&wc);
  auto* channel = new ControlChannel();  // lives as long as the process
  channel->socket_ = s;
  channel->on_command_ = std::move(on_command);
  // A window's messages are dispatched on the thread that created it, which is what brings the
  // commands to the UI thread.
  channel->ui_ = CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                 wc.hInstance, nullptr);
  // Set before the reader starts, so the window procedure finds the channel for the first command
  // already.
  SetWindowLongPtrW(channel->ui_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(channel));
  channel->reader_ = std::thread([channel] { channel->read_lines(); });
  channel->reader_.detach();
  return channel;
}

void ControlChannel::send(const nlohmann::json& event) {
  const std::string line = event.dump() + "\n";
  // Held for the whole line: send may take it in several parts, and a second event in between
  // would break both lines.
  const std::lock_guard lock(send_lock_);
  std::size_t sent = 0;
  while (sent < line.size()) {
    const int n = ::send(socket_, line.data() + sent, static_cast<int>(line.size() - sent), 0);
    if (n <= 0) return;  // the test has gone
    sent += static_cast<std::size_t>(n);
  }
}

void ControlChannel::read_lines() {
  std::string pending;
  char buffer[64 * 1024];
  while (true) {
    const int n = ::recv(socket_, buffer, sizeof buffer, 0);
    if (n <= 0) return;
    pending.append(buffer, static_cast<std::size_t>(n));
    std::size_t end;
    // One recv may bring several lines or part of one. After {"cmd":"ping"}, a line end and {"cm,
    // the first line is posted and the last 4 characters wait for the next bytes.
    while ((end = pending.find('\n')) != std::string::npos) {
      auto* line = new std::string(pending.substr(0, end));
      pending.erase(0, end + 1);
      // The posted message owns the string and window_proc deletes it; when posting fails it is
      // still ours to delete.
      if (!PostMessageW(ui_, kCommand, 0, reinterpret_cast<LPARAM>(line))) delete line;
    }
  }
}

LRESULT CALLBACK ControlChannel::window_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == kCommand) {
    auto* channel = reinterpret_cast<ControlChannel*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    const std::unique_ptr<std::string> line(reinterpret_cast<std::string*>(lp));
    // With exceptions off, malformed text gives a discarded value, and the line is dropped.
    const auto command = nlohmann::json::parse(*line, nullptr, false);
    if (channel != nullptr && !command.is_discarded()) channel->on_command_(command);
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

}  // namespace corvane::webview2_double

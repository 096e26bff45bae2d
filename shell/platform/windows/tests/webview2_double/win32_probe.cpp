// Reads and drives the program's main window from another process, through Win32 as the
// system itself would: `win32_probe state` prints the window's state as JSON;
// `win32_probe maximize|restore|minimize` sends it the system command a user's click on the
// taskbar or Win+Up would.
#include <windows.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  HWND w = FindWindowW(L"CorvaneMainWindow", nullptr);
  if (w == nullptr || argc < 2) return 2;
  if (std::strcmp(argv[1], "state") == 0) {
    RECT r{};
    GetWindowRect(w, &r);
    std::printf(R"({"zoomed":%s,"iconic":%s,"visible":%s,"rect":[%ld,%ld,%ld,%ld]})"
                "\n",
                IsZoomed(w) ? "true" : "false", IsIconic(w) ? "true" : "false",
                IsWindowVisible(w) ? "true" : "false", r.left, r.top, r.right, r.bottom);
    return 0;
  }
  WPARAM command = 0;
  if (std::strcmp(argv[1], "maximize") == 0) command = SC_MAXIMIZE;
  if (std::strcmp(argv[1], "restore") == 0) command = SC_RESTORE;
  if (std::strcmp(argv[1], "minimize") == 0) command = SC_MINIMIZE;
  if (command == 0) return 2;
  return PostMessageW(w, WM_SYSCOMMAND, command, 0) ? 0 : 1;
}

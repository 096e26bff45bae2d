// Reads and drives the program's main window from another process, through Win32 as the
// system itself would: `win32_probe state` prints the window's state as JSON;
// `win32_probe maximize|restore|minimize` sends it the system command a user's click on the
// taskbar or Win+Up would. `win32_probe trust <certificate.der>` adds a test CA to the user's
// root store, as a user trusting it would.
#include <windows.h>
// After windows.h:
#include <wincrypt.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

int trust(const char* file) {
  std::ifstream in(file, std::ios::binary);
  const std::vector<unsigned char> der{std::istreambuf_iterator<char>(in), {}};
  HCERTSTORE root =
      CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_CURRENT_USER, L"Root");
  if (root == nullptr || der.empty()) return 1;
  const BOOL added = CertAddEncodedCertificateToStore(root, X509_ASN_ENCODING, der.data(),
                                                      static_cast<DWORD>(der.size()),
                                                      CERT_STORE_ADD_REPLACE_EXISTING, nullptr);
  CertCloseStore(root, 0);  // the registry store is written when it is closed
  return added ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "trust") == 0) return trust(argv[2]);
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

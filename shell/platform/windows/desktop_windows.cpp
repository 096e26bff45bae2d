// Known folders, the system's URL and file handlers, starting a new copy of ourselves and
// starting the application installer.
#include <windows.h>
// After windows.h:
#include <shellapi.h>
#include <shlobj.h>

#include <random>
#include <string>
#include <system_error>

#include "shell/install_marker.hpp"
#include "shell/platform/host.hpp"
#include "shell/platform/windows/known_folders.hpp"
#include "shell/platform/windows/wide_text.hpp"

namespace corvane::shell::platform {

namespace fs = std::filesystem;

namespace {

// Reads the calling thread's last-error code, so it belongs directly after the call that failed,
// before another system call can replace the code.
std::string last_error_text(const std::string& what) {
  return what + ": " + system_error_text(GetLastError());
}

// One argument quoted the way CommandLineToArgvW reads it back.
std::wstring quote_argument(const std::wstring& arg) {
  // Plain arguments pass unchanged. An empty one must still be quoted, or it would vanish from the
  // command line.
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) return arg;
  std::wstring out = L"\"";
  std::size_t backslashes = 0;
  for (wchar_t c : arg) {
    // Backslashes are held back, because their meaning depends on what follows: they are literal
    // unless a quote comes after them.
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Before a quote, each backslash is doubled and one more escapes the quote itself, so one
    // backslash and a quote become three backslashes and a quote. Before another character the run
    // is copied as it is.
    out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    out.push_back(c);
  }
  out.append(backslashes * 2, L'\\');
  out.push_back(L'"');
  return out;
}

std::expected<void, std::string> start_process(const fs::path& program,
                                               const std::vector<std::wstring>& args) {
  // The program comes first on the command line as well, since the new process takes the first
  // item as its own name and its arguments start after it.
  std::wstring command_line = quote_argument(program.wstring());
  for (const auto& a : args) command_line += L" " + quote_argument(a);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  // The new process outlives us: nothing waits for it.
  if (!CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      nullptr, &startup, &process)) {
    return std::unexpected(last_error_text("cannot start " + program.filename().string()));
  }
  // Closing the handles only gives up our hold on the process and its thread; both keep running.
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return {};
}

}  // namespace

std::optional<fs::path> Desktop::executable_path() {
  std::wstring buffer(MAX_PATH, L'\0');
  while (true) {
    // A path that does not fit is cut off and the returned length equals the buffer size, so only
    // a smaller value proves the path complete. The buffer then doubles: 260, 520, 1040 characters
    // and so on.
    const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return std::nullopt;
    if (n < buffer.size()) return fs::path(buffer.substr(0, n));
    buffer.resize(buffer.size() * 2);
  }
}

std::optional<fs::path> Desktop::user_data_dir() {
  return known_folder(FOLDERID_RoamingAppData, system_known_folders());
}

fs::path Desktop::temp_dir() {
  wchar_t buffer[MAX_PATH + 1];
  const DWORD n = GetTempPathW(MAX_PATH + 1, buffer);
  // On success the length leaves out the terminator, so up to 260 fits the 261-character buffer. A
  // larger value is the size that would have been needed, with nothing usable in the buffer.
  if (n == 0 || n > MAX_PATH) return fs::path(L"C:\\Windows\\Temp");
  return fs::path(std::wstring(buffer, n));
}

std::optional<fs::path> Desktop::downloads_dir() {
  return known_folder(FOLDERID_Downloads, system_known_folders());
}

std::expected<void, std::string> Desktop::open_url(const std::string& url) {
  const auto result = reinterpret_cast<INT_PTR>(
      ShellExecuteW(nullptr, L"open", widen(url).c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  // ShellExecuteW returns a number dressed as a handle: above 32 means success, anything else is a
  // failure.
  if (result <= 32)
    return std::unexpected("failed to open url: " + system_error_text(GetLastError()));
  return {};
}

std::expected<void, std::string> Desktop::reveal_in_file_manager(const fs::path& p) {
  PIDLIST_ABSOLUTE item = ILCreateFromPathW(p.c_str());
  if (item == nullptr) return std::unexpected("failed to reveal the item: " + p.string());
  // With no child items listed, the shell opens the parent folder of `item` and selects `item` in
  // it. COM must be initialised on the calling thread.
  const HRESULT hr = SHOpenFolderAndSelectItems(item, 0, nullptr, 0);
  ILFree(item);
  if (FAILED(hr)) {
    return std::unexpected("failed to reveal the item: " +
                           system_error_text(static_cast<unsigned long>(hr)));
  }
  return {};
}

std::expected<void, std::string> Desktop::spawn_self(const std::vector<std::string>& args) {
  auto exe = executable_path();
  if (!exe) return std::unexpected(std::string("the executable path is unknown"));
  std::vector<std::wstring> rest;
  // args[0] is the program name and is skipped; start_process puts the real executable path there.
  // An empty list starts the program without arguments.
  for (std::size_t i = 1; i < args.size(); ++i) rest.push_back(widen(args[i]));
  return start_process(*exe, rest);
}

namespace {

// Writes `bytes` to a new file in the user's own temporary folder; fails if the name exists.
std::expected<fs::path, std::string> write_installer_file(std::span<const std::uint8_t> bytes) {
  std::random_device entropy;
  const fs::path file =
      Desktop::temp_dir() / ("corvane-installer-" + std::to_string(entropy()) + ".msi");
  // CREATE_NEW refuses a name that already exists instead of overwriting it, and share mode 0
  // keeps others from opening the file while it is being written.
  HANDLE h = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
  if (h == INVALID_HANDLE_VALUE)
    return std::unexpected(last_error_text("cannot create the installer file"));
  std::size_t written = 0;
  bool ok = true;
  while (ok && written < bytes.size()) {
    // WriteFile takes a 32-bit count, so large packages go out in pieces of at most 1 GiB: 2.5 GiB
    // is written as 1, 1 and 0.5. Each round advances by what was really written.
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - written, 1u << 30));
    DWORD n = 0;
    ok = WriteFile(h, bytes.data() + written, chunk, &n, nullptr) && n > 0;
    written += n;
  }
  // The text is taken before CloseHandle, which could change the last-error code. A failed close
  // counts as a write failure too, but does not replace an earlier error.
  std::string error = ok ? "" : last_error_text("cannot write the installer file");
  if (!CloseHandle(h) && ok) error = last_error_text("cannot write the installer file");
  if (!error.empty()) {
    // Deleting works only after the close above, as the handle shared no access. A partial package
    // is not left behind.
    DeleteFileW(file.c_str());
    return std::unexpected(error);
  }
  return file;
}

}  // namespace

std::expected<void, std::string> Desktop::start_installer(std::span<const std::uint8_t> installer) {
  // Only the check matters here, not the folder: when it fails, the caller gets its error before
  // anything is written to disk.
  const auto program_dir = installed_program_dir(executable_path());
  if (!program_dir) return std::unexpected(program_dir.error());
  auto file = write_installer_file(installer);
  if (!file) return std::unexpected(file.error());

  // Windows Installer, passive (progress only, no questions), with the package's request to
  // start the program again once it is done.
  wchar_t system_dir[MAX_PATH];
  const UINT n = GetSystemDirectoryW(system_dir, MAX_PATH);
  const fs::path msiexec = fs::path(std::wstring(system_dir, n)) / L"msiexec.exe";
  auto started =
      start_process(msiexec, {L"/i", file->wstring(), L"/passive", L"CORVANE_RESTART=1"});
  // Delete the package only if the installer did not start. Once it runs, it still has to read the
  // file after this function returns, so the file stays.
  if (!started) DeleteFileW(file->c_str());
  return started;
}

}  // namespace corvane::shell::platform

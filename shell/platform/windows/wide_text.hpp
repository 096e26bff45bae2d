// UTF-8 (the shell's strings) to and from UTF-16 (the Windows API's).
#pragma once

#include <string>
#include <string_view>

namespace corvane::shell::platform {

std::wstring widen(std::string_view utf8);
std::string narrow(std::wstring_view utf16);
// The system's text for a Win32 error code or HRESULT, without the trailing line break.
std::string system_error_text(unsigned long code);

}  // namespace corvane::shell::platform

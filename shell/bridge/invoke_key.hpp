#pragma once

#include <string>

namespace corvane::shell::bridge {

// A fresh random key for this process (64 hex digits). Only the injected bridge script knows
// it, so nothing else that runs in the webview can call commands.
std::string make_invoke_key();

}  // namespace corvane::shell::bridge

#pragma once

#include <string>
#include <string_view>

namespace corvane::shell::bridge {

// The script injected at document start into the page origin: it defines
// window.__CORVANE__ (invoke, Channel, listen/emit), the opener's link behaviour and the drag
// regions. `invoke_key` is embedded; the script does nothing in any other origin.
std::string bridge_script(std::string_view invoke_key, std::string_view page_origin);

}  // namespace corvane::shell::bridge

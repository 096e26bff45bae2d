// The wire form of the bridge: the page POSTs to ipc://localhost/<command> with its invoke key;
// the answer is 200 with a JSON body, or a non-2xx status with the error text as text/plain.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "shell/bridge/invocation.hpp"
#include "shell/page_server.hpp"
#include "shell/platform/scheme.hpp"

namespace corvane::shell::bridge {

inline constexpr std::string_view kIpcScheme = "ipc";
// The page origin of release builds; a development build uses its dev server's origin.
inline constexpr std::string_view kPageOrigin = "corvane://localhost";
// Header carrying the per-process key that only the injected bridge script knows.
inline constexpr std::string_view kInvokeKeyHeader = "x-corvane-invoke-key";

// What the protocol makes of one request to the ipc scheme.
struct IpcParse {
  enum class Kind { invocation, preflight, refused } kind = Kind::refused;
  Invocation call;
  std::string refusal;  // for refused requests
};

// Checks origin and key and turns the request into an invocation. Requests from any other
// origin, or without the right key, are refused before any command is looked up.
IpcParse parse_ipc_request(platform::SchemeRequest request, std::string_view page_origin,
                           std::string_view invoke_key);

PageResponse ipc_reply(const Reply& reply, std::string_view page_origin);
PageResponse ipc_preflight_reply(const platform::SchemeRequest& request,
                                 std::string_view page_origin);
PageResponse ipc_refusal(std::string_view reason, std::string_view page_origin);

}  // namespace corvane::shell::bridge

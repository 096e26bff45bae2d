#include "shell/bridge/ipc_protocol.hpp"

#include <algorithm>
#include <cctype>

#include <sodium.h>

namespace corvane::shell::bridge {

namespace {

std::string lower(std::string_view s) {
  std::string out(s);
  std::ranges::transform(out, out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

const std::string* find_header(const platform::SchemeRequest& r, std::string_view lower_name) {
  for (const auto& [name, value] : r.headers) {
    if (lower(name) == lower_name) return &value;
  }
  return nullptr;
}

// Constant-time comparison, so the key cannot be guessed byte by byte from timing.
bool same_key(std::string_view a, std::string_view b) {
  return a.size() == b.size() && sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

void add_cors(PageResponse& r, std::string_view page_origin) {
  r.headers.emplace_back("Access-Control-Allow-Origin", std::string(page_origin));
  r.headers.emplace_back("Cache-Control", "no-store");
}

// Headers that belong to the transport rather than to the page's call.
bool is_transport_header(std::string_view lower_name) {
  return lower_name == kInvokeKeyHeader || lower_name == "content-type" ||
         lower_name == "content-length" || lower_name == "origin" || lower_name == "referer" ||
         lower_name == "user-agent" || lower_name == "accept";
}

}  // namespace

IpcParse parse_ipc_request(platform::SchemeRequest request, std::string_view page_origin,
                           std::string_view invoke_key) {
  IpcParse out;
  const std::string* origin = find_header(request, "origin");
  if (origin == nullptr || *origin != page_origin) {
    out.refusal = "requests to the bridge are only accepted from the page origin";
    return out;
  }
  if (request.method == "OPTIONS") {
    out.kind = IpcParse::Kind::preflight;
    return out;
  }
  const std::string* key = find_header(request, kInvokeKeyHeader);
  if (request.method != "POST" || key == nullptr || !same_key(*key, invoke_key)) {
    out.refusal = "the bridge refused this request";
    return out;
  }

  std::string name = percent_decode(request.path);
  while (!name.empty() && name.front() == '/') name.erase(0, 1);
  out.call.command = std::move(name);

  const std::string* type = find_header(request, "content-type");
  const bool json = type != nullptr && lower(*type).starts_with("application/json");
  if (json) {
    if (request.body.empty()) {
      out.call.args = nlohmann::ordered_json::object();
    } else {
      out.call.args =
          nlohmann::ordered_json::parse(request.body.begin(), request.body.end(), nullptr,
                                        /*allow_exceptions=*/false);
      if (out.call.args.is_discarded() || !out.call.args.is_object()) {
        out.refusal = "the arguments must be a JSON object";
        return out;
      }
    }
  } else {
    out.call.raw = true;
    out.call.body = std::move(request.body);
  }
  for (auto& [name_, value] : request.headers) {
    std::string n = lower(name_);
    if (!is_transport_header(n)) out.call.headers.emplace_back(std::move(n), std::move(value));
  }
  out.kind = IpcParse::Kind::invocation;
  return out;
}

PageResponse ipc_reply(const Reply& reply, std::string_view page_origin) {
  PageResponse r;
  std::string text;
  if (reply) {
    r.status = 200;
    r.content_type = "application/json";
    text = reply->dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  } else {
    r.status = 400;
    r.content_type = "text/plain; charset=utf-8";
    text = reply.error();
  }
  r.body.assign(text.begin(), text.end());
  add_cors(r, page_origin);
  return r;
}

PageResponse ipc_preflight_reply(const platform::SchemeRequest& request,
                                 std::string_view page_origin) {
  PageResponse r;
  r.status = 204;
  r.content_type = "text/plain";
  add_cors(r, page_origin);
  r.headers.emplace_back("Access-Control-Allow-Methods", "POST");
  const std::string* asked = find_header(request, "access-control-request-headers");
  r.headers.emplace_back("Access-Control-Allow-Headers", asked != nullptr ? *asked : "*");
  r.headers.emplace_back("Access-Control-Max-Age", "86400");
  return r;
}

PageResponse ipc_refusal(std::string_view reason, std::string_view page_origin) {
  PageResponse r;
  r.status = 403;
  r.content_type = "text/plain; charset=utf-8";
  r.body.assign(reason.begin(), reason.end());
  add_cors(r, page_origin);
  return r;
}

}  // namespace corvane::shell::bridge

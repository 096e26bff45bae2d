#include "shell/app_config.hpp"

#include "shell/build_settings.hpp"

namespace corvane::shell {

namespace {

std::string content_security_policy() {
  std::string connect = "'self' ipc: http://ipc.localhost blob:";
  if (!std::string_view(kBackendDomain).empty()) {
    connect += " https://*.";
    connect += kBackendDomain;
    connect += " wss://*.";
    connect += kBackendDomain;
  }
  if (kAllowLoopbackBackend) connect += " http://127.0.0.1:54421 ws://127.0.0.1:54421";
  return "base-uri 'self'; connect-src " + connect +
         "; default-src 'self'; font-src 'self' data:; form-action 'none'; frame-src 'none'; "
         "img-src 'self' data: blob:; object-src 'none'; "
         "script-src 'self' 'wasm-unsafe-eval'; style-src 'self' 'unsafe-inline'; "
         "worker-src 'self' blob:";
}

}  // namespace

AppConfig build_app_config() {
  AppConfig c;
  c.product_name = "VELK Corvane";
  c.version = kAppVersion;
  c.identifier = "com.velk.corvane";
  WindowConfig main;
  main.label = "main";
  main.title = "VELK 启澜";
  main.document = "index.html";
  main.width = 1280;
  main.height = 840;
  main.min_width = 960;
  main.min_height = 640;
  main.centered = true;
  main.decorations = false;
  c.windows.push_back(main);
  c.content_security_policy = content_security_policy();
  c.updater_public_key = kUpdaterPublicKey;
  c.updater_ca_file = kUpdaterTestCaFile;
  c.updater_require_signed_version = true;
  return c;
}

}  // namespace corvane::shell

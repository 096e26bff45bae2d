// Scoped file access: exists, stat, open, write to an open file, write a whole file. Every
// path is checked against the file scope after symlinks and ".." are resolved.
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <system_error>

#include "shell/bridge/framework_errors.hpp"
#include "shell/commands/command_context.hpp"
#include "shell/page_server.hpp"

namespace corvane::shell {

namespace fs = std::filesystem;
namespace {

std::string errno_text(int err) {
  return std::generic_category().message(err);
}

// The path of a call: the `path` argument, or for raw bodies the x-path header
// (percent-encoded, so any file name survives the header).
std::expected<std::string, std::string> path_of(const Invocation& call) {
  if (call.raw) {
    auto header = call.header("x-path");
    if (!header) return std::unexpected(bridge::missing_required_key(call.command, "path"));
    return percent_decode(*header);
  }
  return Args(call).string("path");
}

std::expected<std::string, std::string> open_mode(const Args& args, std::string_view command) {
  const nlohmann::ordered_json o = args.value("options");
  if (!o.is_null() && !o.is_object()) {
    return std::unexpected(
        bridge::invalid_args("options", command, "invalid type, expected an object"));
  }
  const auto flag = [&](const char* key) { return o.is_object() && o.value(key, false); };
  const bool write =
      flag("write") || flag("append") || flag("create") || flag("truncate") || flag("createNew");
  if (flag("createNew")) return std::string("wbx");
  if (flag("append")) return std::string(flag("read") ? "a+b" : "ab");
  if (write) {
    if (flag("truncate") || flag("create")) return std::string(flag("read") ? "w+b" : "wb");
    return std::string("r+b");
  }
  return std::string("rb");
}

double millis(fs::file_time_type t) {
  // file_clock and system_clock differ by a fixed offset; measure it once per call.
  const auto sys = std::chrono::time_point_cast<std::chrono::system_clock::duration>(
      t - fs::file_time_type::clock::now() + std::chrono::system_clock::now());
  return static_cast<double>(
      std::chrono::duration_cast<std::chrono::milliseconds>(sys.time_since_epoch()).count());
}

std::expected<void, std::string> write_all(std::FILE* f, std::span<const std::uint8_t> bytes) {
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) {
    return std::unexpected(errno_text(errno));
  }
  if (std::fflush(f) != 0) return std::unexpected(errno_text(errno));
  return {};
}

}  // namespace

void add_fs_commands(bridge::Dispatcher& d, CommandContext& ctx) {
  d.add("fs:exists", answering([&ctx](Invocation& call) -> Reply {
          auto path = Args(call).string("path");
          if (!path) return std::unexpected(path.error());
          auto allowed = ctx.scope.check(*path);
          if (!allowed) return std::unexpected(allowed.error());
          std::error_code ec;
          return fs::exists(*allowed, ec);
        }));

  d.add(
      "fs:stat", answering([&ctx](Invocation& call) -> Reply {
        auto path = Args(call).string("path");
        if (!path) return std::unexpected(path.error());
        auto allowed = ctx.scope.check(*path);
        if (!allowed) return std::unexpected(allowed.error());
        std::error_code ec;
        const auto status = fs::status(*allowed, ec);
        if (ec) return std::unexpected("failed to stat " + *path + ": " + ec.message());
        const bool file = fs::is_regular_file(status);
        const auto mtime = fs::last_write_time(*allowed, ec);
        return nlohmann::ordered_json{
            {"isFile", file},
            {"isDirectory", fs::is_directory(status)},
            {"isSymlink", fs::is_symlink(fs::symlink_status(*path, ec))},
            {"size", file ? fs::file_size(*allowed, ec) : 0},
            {"mtime", ec ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(millis(mtime))},
        };
      }));

  d.add("fs:open", answering([&ctx](Invocation& call) -> Reply {
          const Args args(call);
          auto path = args.string("path");
          if (!path) return std::unexpected(path.error());
          auto mode = open_mode(args, call.command);
          if (!mode) return std::unexpected(mode.error());
          auto allowed = ctx.scope.check(*path);
          if (!allowed) return std::unexpected(allowed.error());
          FileHandle f(std::fopen(allowed->c_str(), mode->c_str()));
          if (!f) return std::unexpected("failed to open " + *path + ": " + errno_text(errno));
          return ctx.open_files.add(std::move(f));
        }));

  // Bytes as the raw body, the resource id in the x-rid header.
  d.add(
      "fs:write", answering([&ctx](Invocation& call) -> Reply {
        if (!call.raw) {
          return std::unexpected(bridge::invalid_args("data", call.command, "expected raw bytes"));
        }
        const auto rid_text = call.header("x-rid");
        if (!rid_text) return std::unexpected(bridge::missing_required_key(call.command, "rid"));
        std::uint64_t rid = 0;
        if (std::from_chars(rid_text->data(), rid_text->data() + rid_text->size(), rid).ec !=
            std::errc{}) {
          return std::unexpected(bridge::invalid_args("rid", call.command, "expected a number"));
        }
        std::FILE* f = ctx.open_files.get(rid);
        if (f == nullptr)
          return std::unexpected("resource id " + std::to_string(rid) + " is invalid");
        if (auto ok = write_all(f, call.body); !ok) return std::unexpected(ok.error());
        return call.body.size();
      }));

  // A whole file: raw body with the path in x-path (append with x-append: true), or JSON
  // {path, contents} for text.
  d.add("fs:write_file", answering([&ctx](Invocation& call) -> Reply {
          auto path = path_of(call);
          if (!path) return std::unexpected(path.error());
          std::string text;
          std::span<const std::uint8_t> bytes = call.body;
          bool append = call.header("x-append") == "true";
          if (!call.raw) {
            auto contents = Args(call).string("contents");
            if (!contents) return std::unexpected(contents.error());
            text = std::move(*contents);
            bytes = {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
            auto a = Args(call).boolean_or("append", false);
            if (!a) return std::unexpected(a.error());
            append = *a;
          }
          auto allowed = ctx.scope.check(*path);
          if (!allowed) return std::unexpected(allowed.error());
          FileHandle f(std::fopen(allowed->c_str(), append ? "ab" : "wb"));
          if (!f) return std::unexpected("failed to open " + *path + ": " + errno_text(errno));
          if (auto ok = write_all(f.get(), bytes); !ok) return std::unexpected(ok.error());
          return nullptr;
        }));
}

}  // namespace corvane::shell

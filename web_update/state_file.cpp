/*
 * Converts the two persisted records between JSON text and structs, using nlohmann::json. Reading
 * goes through a parser set not to throw, then checks each wanted field for presence and type, and
 * a mismatch gives nullopt rather than a half-filled record. read_state_file turns that nullopt
 * into a default record, while read_bundle_meta passes it on to its caller. Writing assembles the
 * text by hand, which fixes key order and layout, and uses the library only to quote and escape
 * strings.
 */
#include "web_update/state_file.hpp"

#include <limits>
#include <nlohmann/json.hpp>
#include <set>

#include "web_update/file_io.hpp"

namespace corvane::web_update {

namespace {

using nlohmann::json;

// Parses `text` as one JSON object, refusing a key that occurs twice at its top level
// (the JSON library would silently keep the last one).
std::optional<json> parse_object_without_duplicates(std::string_view text) {
  bool duplicate = false;
  std::set<std::string> seen;
  // Keys of the outermost object arrive with depth 1, so a key repeated inside a nested value does
  // not count.
  const json::parser_callback_t watch = [&](int depth, json::parse_event_t event, json& value) {
    if (event == json::parse_event_t::key && depth == 1 &&
        !seen.insert(value.get<std::string>()).second) {
      duplicate = true;
    }
    // Returning false would make the parser drop the value, so a duplicate is only noted here and
    // judged after the parse.
    return true;
  };
  json value = json::parse(text.begin(), text.end(), watch, /*allow_exceptions=*/false);
  // With exceptions off, a syntax error shows up as a discarded value. {"a":1,"a":2} parses
  // without error and is refused through `duplicate` alone.
  if (value.is_discarded() || duplicate || !value.is_object()) return std::nullopt;
  return value;
}

// An optional version: a string, or null.
bool read_optional_string(const json& object, const char* key, std::optional<std::string>& out) {
  const auto it = object.find(key);
  // A missing key and null both leave `out` untouched, so a fresh record keeps its nullopt.
  if (it == object.end() || it->is_null()) return true;
  if (!it->is_string()) return false;
  out = it->get<std::string>();
  return true;
}

bool read_u32(const json& value, std::uint32_t& out) {
  if (!value.is_number_unsigned()) return false;  // negative and fractional numbers refused
  // Read as 64 bits first: 4294967296 is then seen as too large instead of wrapping to 0.
  const auto n = value.get<std::uint64_t>();
  if (n > std::numeric_limits<std::uint32_t>::max()) return false;
  out = static_cast<std::uint32_t>(n);
  return true;
}

}  // namespace

std::optional<StateFile> parse_state(std::string_view text) {
  const auto object = parse_object_without_duplicates(text);
  if (!object) return std::nullopt;
  StateFile state;
  if (!read_optional_string(*object, "active", state.active)) return std::nullopt;
  if (!read_optional_string(*object, "staged", state.staged)) return std::nullopt;

  const auto confirmed = object->find("confirmed");
  if (confirmed == object->end() || !confirmed->is_boolean()) return std::nullopt;
  state.confirmed = confirmed->get<bool>();

  const auto launches = object->find("launches");
  if (launches == object->end() || !read_u32(*launches, state.launches)) return std::nullopt;

  // A missing list means no bad versions, but a null here is not an array and fails the whole
  // record.
  if (const auto bad = object->find("bad"); bad != object->end()) {
    if (!bad->is_array()) return std::nullopt;
    for (const auto& item : *bad) {
      if (!item.is_string()) return std::nullopt;
      state.bad.push_back(item.get<std::string>());
    }
  }
  return state;
}

std::string serialize_state(const StateFile& state) {
  const auto version = [](const std::optional<std::string>& v) {
    // By default dump throws on invalid UTF-8; `replace` writes U+FFFD instead, so such a string
    // cannot stop the state from being serialized.
    return v ? json(*v).dump(-1, ' ', false, json::error_handler_t::replace) : std::string("null");
  };
  std::string out = "{\n";
  out += "  \"active\": " + version(state.active) + ",\n";
  out += "  \"confirmed\": " + std::string(state.confirmed ? "true" : "false") + ",\n";
  out += "  \"launches\": " + std::to_string(state.launches) + ",\n";
  out += "  \"staged\": " + version(state.staged) + ",\n";
  if (state.bad.empty()) {
    out += "  \"bad\": []\n";
  } else {
    out += "  \"bad\": [\n";
    for (std::size_t i = 0; i < state.bad.size(); ++i) {
      // JSON allows no comma after the last item, hence the i + 1 test.
      out += "    " + json(state.bad[i]).dump(-1, ' ', false, json::error_handler_t::replace) +
             (i + 1 < state.bad.size() ? ",\n" : "\n");
    }
    out += "  ]\n";
  }
  out += "}";
  return out;
}

StateFile read_state_file(const std::filesystem::path& path) {
  const auto text = read_text_file(path);
  if (!text) return {};
  return parse_state(*text).value_or(StateFile{});
}

std::optional<BundleMeta> parse_bundle_meta(std::string_view text) {
  const json value = json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
  if (value.is_discarded() || !value.is_object()) return std::nullopt;
  const auto version = value.find("version");
  const auto native_api = value.find("native_api");
  // The end checks come first because dereferencing an end iterator is undefined.
  if (version == value.end() || !version->is_string() || native_api == value.end()) {
    return std::nullopt;
  }
  BundleMeta meta;
  meta.version = version->get<std::string>();
  if (!read_u32(*native_api, meta.native_api)) return std::nullopt;
  return meta;
}

std::string serialize_bundle_meta(const BundleMeta& meta) {
  return "{\"version\":" + json(meta.version).dump(-1, ' ', false, json::error_handler_t::replace) +
         ",\"native_api\":" + std::to_string(meta.native_api) + "}";
}

std::optional<BundleMeta> read_bundle_meta(const std::filesystem::path& bundle_dir) {
  const auto text = read_text_file(bundle_dir / kBundleMetaFileName);
  if (!text) return std::nullopt;
  return parse_bundle_meta(*text);
}

}  // namespace corvane::web_update

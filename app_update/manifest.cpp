#include "app_update/manifest.hpp"

#include <nlohmann/json.hpp>

namespace corvane::app_update {

namespace {

using Json = nlohmann::json;

std::string invalid(std::string_view why) {
  return "the update manifest is invalid: " + std::string(why);
}

// A string member, or nothing when it is absent or null; any other type is an error.
std::expected<std::optional<std::string>, std::string> optional_string(const Json& object,
                                                                       const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || it->is_null()) return std::nullopt;
  if (!it->is_string()) return std::unexpected(invalid(std::string(key) + " is not a string"));
  return it->get<std::string>();
}

std::expected<std::string, std::string> required_string(const Json& object, const char* key,
                                                        std::string_view where) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_string()) {
    return std::unexpected(invalid(std::string(where) + key + " is missing or not a string"));
  }
  return it->get<std::string>();
}

}  // namespace

std::expected<Release, std::string> parse_manifest(std::string_view text,
                                                   std::string_view platform_key) {
  const Json doc = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded()) return std::unexpected(invalid("not JSON"));
  if (!doc.is_object()) return std::unexpected(invalid("not a JSON object"));

  Release release;
  auto version = required_string(doc, "version", "");
  if (!version) return std::unexpected(version.error());
  release.version = std::move(*version);
  auto notes = optional_string(doc, "notes");
  if (!notes) return std::unexpected(notes.error());
  release.notes = std::move(*notes);
  auto pub_date = optional_string(doc, "pub_date");
  if (!pub_date) return std::unexpected(pub_date.error());
  release.pub_date = std::move(*pub_date);

  const auto platforms = doc.find("platforms");
  if (platforms == doc.end() || !platforms->is_object()) {
    return std::unexpected(invalid("platforms is missing or not an object"));
  }
  const auto entry = platforms->find(std::string(platform_key));
  if (entry == platforms->end()) {
    return std::unexpected("the update manifest has no entry for " + std::string(platform_key));
  }
  if (!entry->is_object()) {
    return std::unexpected(invalid("platforms." + std::string(platform_key) + " is not an object"));
  }
  const std::string where = "platforms." + std::string(platform_key) + ".";
  auto url = required_string(*entry, "url", where);
  if (!url) return std::unexpected(url.error());
  release.url = std::move(*url);
  auto signature = required_string(*entry, "signature", where);
  if (!signature) return std::unexpected(signature.error());
  release.signature = std::move(*signature);
  return release;
}

}  // namespace corvane::app_update

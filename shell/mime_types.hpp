#pragma once

#include <string_view>

namespace corvane::shell {

// The Content-Type for a page file, chosen by its extension (case-insensitive).
std::string_view mime_type_for(std::string_view path);

}  // namespace corvane::shell

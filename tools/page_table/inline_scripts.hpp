// The content-security hashes of an HTML file's inline scripts, as a policy lists them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace corvane::page_table {

// "'sha256-<base64>'" of the text of each <script> element without a src attribute, in
// document order. The text is hashed exactly as it stands between the tags, as browsers do.
std::vector<std::string> inline_script_hashes(std::string_view html);

}  // namespace corvane::page_table

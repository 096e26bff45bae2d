// The hand-over of byte bodies of bridge calls between the web process and the shell. A body
// sent as a custom-scheme request crosses WebKit's process sockets at a few tens of MB/s; the
// platform's web-process extension instead puts the bytes in a memory file and passes only its
// descriptor. These names are shared by the bridge script, the extension and the shell.
#pragma once

namespace corvane::shell::bridge {

// The function the extension defines on the page's window before any page script runs, and the
// bridge script takes for itself: send(bytes, path, headersJson, done(status, text)).
inline constexpr const char* kRawBodyFunction = "__corvaneRawBodyTransport";
// Web process → shell: parameters (path, headers as a JSON object of strings), one descriptor.
inline constexpr const char* kRawBodyRequestMessage = "corvane:raw-invoke";
// Shell → web process reply: parameters (status, body bytes).
inline constexpr const char* kRawBodyReplyMessage = "corvane:raw-invoke-reply";

}  // namespace corvane::shell::bridge

// The hand-over of page assets from the shell to the page, the reverse of the byte-body
// hand-over: a custom-scheme response reaches the web process in 8 KiB pieces, so a large asset
// read through the page server crawls; the shell instead puts the whole file in a sealed memory
// file and the web-process extension reads it into an ArrayBuffer of the page's own (JSC takes
// no buffer over foreign memory). These names are shared by the extension, the shell and the
// page's asset loader (page/shell/pageAsset.ts).
#pragma once

namespace corvane::shell::platform {

// The function the extension defines on the page origin's main frame:
// read(path, done(status, bytesOrText)); `path` is the URL path, still percent-encoded.
inline constexpr const char* kPageAssetFunction = "__corvanePageAsset";
// Web process → shell: parameters (path).
inline constexpr const char* kPageAssetRequestMessage = "corvane:page-asset";
// Shell → web process: parameters (status, text); on 200 one descriptor, the sealed memory file.
inline constexpr const char* kPageAssetReplyMessage = "corvane:page-asset-reply";

}  // namespace corvane::shell::platform

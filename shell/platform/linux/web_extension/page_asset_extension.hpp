#pragma once

#include <webkit2/webkit-web-extension.h>

// Defines the asset hand-over's read function on `global` (the page origin's main frame only).
void define_page_asset_function(WebKitWebExtension* extension, WebKitWebPage* page,
                                JSCContext* context, JSCValue* global);

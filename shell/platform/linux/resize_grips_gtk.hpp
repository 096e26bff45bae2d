// Resize grips for the undecorated main window: a thin band along each of its four edges, laid
// over the web view, that shows the resize cursors and hands a press to the window system's
// resize. The grips step aside while the window is maximised or full screen.
#pragma once

#include <gtk/gtk.h>

namespace corvane::shell::platform {

// Wraps `content` (the web view) with the grips; add the result to `window` in its place.
GtkWidget* with_resize_grips(GtkWindow* window, GtkWidget* content);

}  // namespace corvane::shell::platform

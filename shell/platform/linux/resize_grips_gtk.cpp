#include "shell/platform/linux/resize_grips_gtk.hpp"

#include <array>

#include "shell/platform/window_edges.hpp"

namespace corvane::shell::platform {

namespace {

// What each edge is to GTK: the edge a resize starts from and the cursor over it, in the order
// of WindowEdge (none first: no resize, the ordinary cursor).
struct EdgeToGtk {
  GdkWindowEdge edge;
  const char* cursor;
};
constexpr std::array<EdgeToGtk, 9> kEdges{{
    {GDK_WINDOW_EDGE_SOUTH_EAST, "default"},
    {GDK_WINDOW_EDGE_WEST, "w-resize"},
    {GDK_WINDOW_EDGE_EAST, "e-resize"},
    {GDK_WINDOW_EDGE_NORTH, "n-resize"},
    {GDK_WINDOW_EDGE_SOUTH, "s-resize"},
    {GDK_WINDOW_EDGE_NORTH_WEST, "nw-resize"},
    {GDK_WINDOW_EDGE_NORTH_EAST, "ne-resize"},
    {GDK_WINDOW_EDGE_SOUTH_WEST, "sw-resize"},
    {GDK_WINDOW_EDGE_SOUTH_EAST, "se-resize"},
}};

const EdgeToGtk& to_gtk(WindowEdge edge) {
  return kEdges[static_cast<std::size_t>(edge)];
}

// The edge a point of a grip stands for. Grips are placed in logical pixels, which GTK scales
// with the display, so the band needs no scaling of its own here.
WindowEdge edge_under(GtkWidget* grip, double x, double y) {
  GtkWidget* overlay = gtk_widget_get_parent(grip);
  int ox = 0, oy = 0;
  gtk_widget_translate_coordinates(grip, overlay, static_cast<int>(x), static_cast<int>(y), &ox,
                                   &oy);
  return edge_at(ox, oy, gtk_widget_get_allocated_width(overlay),
                 gtk_widget_get_allocated_height(overlay), kGripBand, kGripCorner);
}

gboolean on_grip_motion(GtkWidget* grip, GdkEventMotion* event, gpointer) {
  // Set on the window the grip takes its events in; the web view keeps its own cursor.
  GdkWindow* window = gtk_widget_get_window(grip);
  if (window == nullptr) return FALSE;
  GdkCursor* cursor = gdk_cursor_new_from_name(gdk_window_get_display(window),
                                               to_gtk(edge_under(grip, event->x, event->y)).cursor);
  gdk_window_set_cursor(window, cursor);
  if (cursor != nullptr) g_object_unref(cursor);
  return TRUE;
}

gboolean on_grip_press(GtkWidget* grip, GdkEventButton* event, gpointer data) {
  if (event->type != GDK_BUTTON_PRESS || event->button != GDK_BUTTON_PRIMARY) return TRUE;
  const WindowEdge edge = edge_under(grip, event->x, event->y);
  if (edge == WindowEdge::none) return TRUE;
  gtk_window_begin_resize_drag(static_cast<GtkWindow*>(data), to_gtk(edge).edge,
                               static_cast<gint>(event->button), static_cast<gint>(event->x_root),
                               static_cast<gint>(event->y_root), event->time);
  return TRUE;
}

gboolean on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer data) {
  const bool stretched =
      (event->new_window_state & (GDK_WINDOW_STATE_MAXIMIZED | GDK_WINDOW_STATE_FULLSCREEN)) != 0;
  for (GtkWidget* grip : *static_cast<std::array<GtkWidget*, 4>*>(data)) {
    gtk_widget_set_visible(grip, !stretched);
  }
  return FALSE;
}

}  // namespace

GtkWidget* with_resize_grips(GtkWindow* window, GtkWidget* content) {
  GtkWidget* overlay = gtk_overlay_new();
  gtk_container_add(GTK_CONTAINER(overlay), content);
  if (!gtk_window_get_resizable(window)) return overlay;

  struct Place {
    GtkAlign h, v;
    int width, height;
  };
  const std::array<Place, 4> places{{
      {GTK_ALIGN_FILL, GTK_ALIGN_START, -1, kGripBand},  // top
      {GTK_ALIGN_FILL, GTK_ALIGN_END, -1, kGripBand},    // bottom
      {GTK_ALIGN_START, GTK_ALIGN_FILL, kGripBand, -1},  // left
      {GTK_ALIGN_END, GTK_ALIGN_FILL, kGripBand, -1},    // right
  }};
  // Lives as long as the window: the grips are its children.
  auto* grips = new std::array<GtkWidget*, 4>{};
  for (std::size_t i = 0; i < places.size(); ++i) {
    GtkWidget* grip = gtk_event_box_new();
    gtk_event_box_set_visible_window(GTK_EVENT_BOX(grip), FALSE);
    gtk_widget_set_halign(grip, places[i].h);
    gtk_widget_set_valign(grip, places[i].v);
    gtk_widget_set_size_request(grip, places[i].width, places[i].height);
    gtk_widget_add_events(grip, GDK_POINTER_MOTION_MASK | GDK_BUTTON_PRESS_MASK);
    g_signal_connect(grip, "motion-notify-event", G_CALLBACK(on_grip_motion), nullptr);
    g_signal_connect(grip, "button-press-event", G_CALLBACK(on_grip_press), window);
    gtk_overlay_add_overlay(GTK_OVERLAY(overlay), grip);
    (*grips)[i] = grip;
  }
  g_signal_connect_data(
      window, "window-state-event", G_CALLBACK(on_window_state), grips,
      [](gpointer data, GClosure*) { delete static_cast<std::array<GtkWidget*, 4>*>(data); },
      GConnectFlags{});
  return overlay;
}

}  // namespace corvane::shell::platform

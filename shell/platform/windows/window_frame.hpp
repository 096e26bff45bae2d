// The main window's frame: size, placement, icon and the frameless non-client area.
#pragma once

#include <windows.h>

#include "shell/app_config.hpp"

namespace corvane::shell::platform {

// The system's large-icon size (SM_CXICON × SM_CYICON), 32 where a metric reads below 1.
SIZE large_icon_size();
SIZE icon_size_from_metrics(int cx, int cy);

// The outer rectangle of a window whose client area is `config`'s inner size at `dpi`, centred
// on `work_area` when the configuration asks for it (else at the system's default place).
RECT initial_window_rect(const WindowConfig& config, UINT dpi, const RECT& work_area);

// The smallest outer size the window may take at `dpi`.
POINT minimum_track_size(const WindowConfig& config, UINT dpi);

}  // namespace corvane::shell::platform

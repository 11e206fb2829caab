// Whether a graphical display can be reached, checked before Qt starts (Qt
// would abort with a message that names its plugins rather than the display).
#pragma once

#include <cstdlib>

namespace cutter::qt {

inline bool HasDisplay() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && value[0] != '\0') return true;
  }
  return false;
}

}  // namespace cutter::qt

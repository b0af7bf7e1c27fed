#pragma once
// The real system services, for command environments in tests: the bodies
// that reach them (program path, URL scheme, autostart) run against this
// machine's own.
#include "platform/linux/linux_system.h"

namespace chronodeck::test_support {

inline platform::System& test_system() {
  static platform::LinuxSystem system;
  return system;
}

}  // namespace chronodeck::test_support

#pragma once
// Assembles the application in its fixed order on the given desktop backend
// and runs the event loop. Returns the process's exit code: 0 for an orderly
// end, 101 for a fatal start-up failure.
namespace chronodeck::platform {
class Backend;
class System;
}  // namespace chronodeck::platform

namespace chronodeck::app {
int run(int argc, char** argv, platform::Backend& backend, platform::System& system);
}

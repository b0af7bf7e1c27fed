#pragma once
// Assembles the application in its fixed order and runs the event loop.
// Returns the process's exit code: 0 for an orderly end, 101 for a fatal
// start-up failure.
namespace chronodeck {
int run(int argc, char** argv);
}

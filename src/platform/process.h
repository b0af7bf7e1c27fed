#pragma once
// The running program file and other processes: the path the program was
// started from, running a helper program and waiting for it, and replacing
// this process by a fresh run of the program (the restart after an update).
#include <filesystem>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace chronodeck::platform {

// The full path of the running program file. Read once and then remembered:
// an installed update replaces the file, after which the system reports the
// old one as deleted. An error text when the system does not tell.
std::variant<std::filesystem::path, std::string> program_path();

// Runs `argv[0]` (an absolute path; no search, no shell) with exactly these
// arguments and waits for it to end. Its exit code, or -1 when it could not be
// started or did not exit on its own.
int run_and_wait(const std::vector<std::string>& argv);

// As above, with `input` as the program's standard input: a pipe that holds
// all of it before the program starts and ends there. -1 as well when `input`
// is larger than a pipe can hold.
int run_and_wait(const std::vector<std::string>& argv, std::string_view input);

// Replaces this process by `program` run with `args` (`args[0]` included).
// Every descriptor of this process is closed on the way. Returns only when
// that failed, with the error text.
std::string replace_process(const std::filesystem::path& program, const std::vector<std::string>& args);

}  // namespace chronodeck::platform

#pragma once
// The machine-wide registration of the program's URL scheme: on Linux a
// desktop entry for `x-scheme-handler/chronodeck` in the system's application
// folder, installed with administrator rights.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace chronodeck::platform {

struct UrlSchemeSetup {
  // The file system root the entry is installed under ("/" except in tests).
  std::filesystem::path root = "/";
  // Runs the installing program with administrator rights; it gets the
  // installing program and its arguments appended, and the entry's text on
  // its standard input.
  std::vector<std::string> elevator = {"/usr/bin/pkexec"};
};

// The installed entry's place under `root`.
std::filesystem::path url_handler_entry_path(const std::filesystem::path& root);

// The entry's text for `program_path`; nothing when the path cannot stand in
// an entry (control characters, a percent sign, bytes that are not UTF-8).
std::optional<std::string> url_handler_entry_text(const std::string& program_path);

struct SchemeRegistration {
  bool ok = false;
  std::string text;  // the answer on success, the error text otherwise
};

// Installs the entry with the elevator (fixed arguments, fixed target, the
// entry's text through a pipe) and waits for that. Blocking: run it off the
// main loop.
SchemeRegistration register_url_scheme(const UrlSchemeSetup& setup, const std::string& program_path);

// Whether the installed entry claims the scheme and starts this program file.
bool is_url_scheme_registered(const UrlSchemeSetup& setup, const std::string& program_path);

}  // namespace chronodeck::platform

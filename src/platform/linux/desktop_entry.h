#pragma once
// The few rules of the freedesktop.org desktop-entry format that the
// autostart entry and the URL-scheme handler entry need: writing a program
// path as the first argument of an `Exec` key, and reading it back.
#include <optional>
#include <string>
#include <string_view>

namespace chronodeck::platform {

// `path` as one quoted `Exec` argument, escaped for the quoting rule and then
// for the string-value rule ("\\" for a backslash).
// Nothing when the path cannot stand in an entry: a control character (a line
// break would start a key of its own), a percent sign (GLib looks the program
// up before it undoes "%%", so such an entry starts nothing) or bytes that
// are not UTF-8.
std::optional<std::string> exec_argument(std::string_view path);

// The program of an `Exec` value (its first argument, unescaped); nothing when
// the value is empty or its quoting is broken.
std::optional<std::string> exec_program(std::string_view exec_value);

// The value of `key` in the "[Desktop Entry]" group, as written (no
// unescaping); nothing when the group or the key is missing.
std::optional<std::string> desktop_entry_value(std::string_view file_text, std::string_view key);

}  // namespace chronodeck::platform

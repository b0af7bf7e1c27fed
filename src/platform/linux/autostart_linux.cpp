/*
 * Manages the desktop entry that starts the program at login. Enabling writes the whole file anew,
 * disabling deletes it, and the state is read back from the file each time, so changes made by
 * other programs show up. The object itself holds just the configuration folder and the program
 * path.
 */
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>

#include "base/os_error.h"
#include "files/replace_file.h"
#include "platform/autostart.h"
#include "platform/linux/desktop_entry.h"

namespace chronodeck::platform {
namespace {

constexpr const char* kEntryName = "Chronodeck.desktop";
constexpr const char* kUnusablePath =
    "Cestu k programu nelze zapsat do automatick\u00e9ho spu\u0161t\u011bn\u00ed: obsahuje \u0159\u00eddic\u00ed "
    "znaky, "
    "znak % nebo neplatn\u00e9 UTF-8.";

// A missing key is neither true nor false, so each check below falls back to the key's default.
bool is_false(const std::optional<std::string>& v) { return v && *v == "false"; }
bool is_true(const std::optional<std::string>& v) { return v && *v == "true"; }

}  // namespace

AutostartEntry::AutostartEntry(std::filesystem::path config_home, std::string program_path)
    : config_home_(std::move(config_home)), program_path_(std::move(program_path)) {}

// A relative or empty XDG_CONFIG_HOME is ignored in favour of .config under HOME; without an
// absolute HOME the result is an error text.
std::variant<AutostartEntry, std::string> AutostartEntry::for_user(std::string program_path) {
  if (const char* v = std::getenv("XDG_CONFIG_HOME"); v && *v == '/') return AutostartEntry(v, std::move(program_path));
  const char* home = std::getenv("HOME");
  if (!home || *home != '/') return std::string("unknown path");
  return AutostartEntry(std::filesystem::path(home) / ".config", std::move(program_path));
}

std::filesystem::path AutostartEntry::path() const { return config_home_ / "autostart" / kEntryName; }

bool AutostartEntry::is_enabled() const {
  std::ifstream in(path(), std::ios::binary);
  if (!in) return false;
  std::ostringstream content;
  content << in.rdbuf();
  const std::string text = content.str();
  if (!desktop_entry_value(text, "Exec")) return false;
  // The entry counts as enabled unless a key says otherwise: Hidden=true or
  // X-GNOME-Autostart-enabled=false turns it off.
  return !is_true(desktop_entry_value(text, "Hidden")) &&
         !is_false(desktop_entry_value(text, "X-GNOME-Autostart-enabled"));
}

std::optional<std::string> AutostartEntry::enable() const {
  // The path is checked before the disk is touched, so an unusable one leaves an existing entry as
  // it was.
  auto program = exec_argument(program_path_);
  if (!program) return std::string(kUnusablePath);
  std::error_code ec;
  std::filesystem::create_directories(path().parent_path(), ec);
  if (ec) return base::os_error_text(ec);
  const std::string text =
      "[Desktop Entry]\n"
      "Type=Application\n"
      "Name=Chronodeck\n"
      "Comment=Chronodeck se p\u0159ihl\u00e1s\u00ed do li\u0161ty automaticky po p\u0159ihl\u00e1\u0161en\u00ed.\n"
      "Exec=" +
      *program +
      "\n"
      "Terminal=false\n"
      "X-GNOME-Autostart-enabled=true\n";
  return files::replace_file(path(), text, 0600);
}

std::optional<std::string> AutostartEntry::disable() const {
  // An entry that is already gone is the wanted state, not an error.
  if (::unlink(path().c_str()) != 0 && errno != ENOENT) return base::os_error_text(errno);
  return std::nullopt;
}

}  // namespace chronodeck::platform

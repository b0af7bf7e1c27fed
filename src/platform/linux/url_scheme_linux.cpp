#include <fstream>
#include <sstream>

#include "platform/linux/desktop_entry.h"
#include "platform/process.h"
#include "platform/url_scheme.h"

namespace chronodeck::platform {
namespace {

constexpr const char* kEntryFolder = "usr/local/share/applications";
constexpr const char* kEntryName = "cz.quorvex.chronodeck-url.desktop";
constexpr const char* kSchemeMime = "x-scheme-handler/chronodeck";
constexpr const char* kInstaller = "/usr/bin/install";
// The installer reads the entry from the pipe the program hands it: no path
// that the user could change after the administrator agreed is read with
// administrator rights.
constexpr const char* kPipedSource = "/dev/stdin";

constexpr const char* kRegistered =
    "Hotovo \u2014 chronodeck:// je te\u010f zaregistrovan\u00e9 pro tento po\u010d\u00edta\u010d.";
constexpr const char* kRefused = "Registrace se nezda\u0159ila (zam\u00edtnut\u00e1 pr\u00e1va spr\u00e1vce?).";
constexpr const char* kUnusablePath =
    "Cestu k programu nelze zaregistrovat: obsahuje \u0159\u00eddic\u00ed znaky, znak % nebo neplatn\u00e9 UTF-8.";

}  // namespace

std::filesystem::path url_handler_entry_path(const std::filesystem::path& root) {
  return root / kEntryFolder / kEntryName;
}

std::optional<std::string> url_handler_entry_text(const std::string& program_path) {
  auto program = exec_argument(program_path);
  if (!program) return std::nullopt;
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=Chronodeck\n"
         "Comment=URL:cz.quorvex.chronodeck protocol\n"
         "Exec=" +
         *program +
         " %u\n"
         "Terminal=false\n"
         "NoDisplay=true\n"
         "MimeType=" +
         kSchemeMime + ";\n";
}

SchemeRegistration register_url_scheme(const UrlSchemeSetup& setup, const std::string& program_path) {
  auto text = url_handler_entry_text(program_path);
  if (!text) return {false, kUnusablePath};

  std::vector<std::string> argv = setup.elevator;
  for (const char* arg : {kInstaller, "-D", "-m", "0644", "-T", kPipedSource}) argv.emplace_back(arg);
  argv.push_back(url_handler_entry_path(setup.root).string());
  const int exit_code = run_and_wait(argv, *text);
  if (exit_code != 0) return {false, kRefused};
  return {true, kRegistered};
}

bool is_url_scheme_registered(const UrlSchemeSetup& setup, const std::string& program_path) {
  // A path no entry can start (the desktop refuses it) is never registered.
  if (!url_handler_entry_text(program_path)) return false;
  std::ifstream in(url_handler_entry_path(setup.root), std::ios::binary);
  if (!in) return false;
  std::ostringstream content;
  content << in.rdbuf();
  const std::string text = content.str();

  auto mime = desktop_entry_value(text, "MimeType");
  if (!mime) return false;
  bool claims = false;
  std::istringstream types(*mime);
  for (std::string type; std::getline(types, type, ';');) claims = claims || type == kSchemeMime;
  if (!claims) return false;

  auto exec = desktop_entry_value(text, "Exec");
  if (!exec) return false;
  auto program = exec_program(*exec);
  // File names on Linux tell case apart: the same file has exactly the same path.
  return program && *program == program_path;
}

}  // namespace chronodeck::platform

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>

#include "base/os_error.h"
#include "platform/linux/desktop_entry.h"
#include "platform/process.h"
#include "platform/url_scheme.h"

namespace chronodeck::platform {
namespace {

constexpr const char* kEntryFolder = "usr/local/share/applications";
constexpr const char* kEntryName = "cz.quorvex.chronodeck-url.desktop";
constexpr const char* kSchemeMime = "x-scheme-handler/chronodeck";
constexpr const char* kInstaller = "/usr/bin/install";

constexpr const char* kRegistered =
    "Hotovo \u2014 chronodeck:// je te\u010f zaregistrovan\u00e9 pro tento po\u010d\u00edta\u010d.";
constexpr const char* kRefused = "Registrace se nezda\u0159ila (zam\u00edtnut\u00e1 pr\u00e1va spr\u00e1vce?).";
constexpr const char* kUnusablePath =
    "Cestu k programu nelze zaregistrovat: obsahuje \u0159\u00eddic\u00ed znaky nebo neplatn\u00e9 UTF-8.";

std::optional<std::string> write_new_file(const std::filesystem::path& path, const std::string& text) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return base::os_error_text(errno);
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      ::close(fd);
      return base::os_error_text(err);
    }
    done += static_cast<size_t>(n);
  }
  if (::close(fd) != 0) return base::os_error_text(errno);
  return std::nullopt;
}

std::filesystem::path scratch_base(const UrlSchemeSetup& setup) {
  if (!setup.scratch_base.empty()) return setup.scratch_base;
  std::error_code ec;
  auto tmp = std::filesystem::temp_directory_path(ec);
  return ec ? std::filesystem::path("/tmp") : tmp;
}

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

  // A folder of our own, never a predictable name in the shared temporary folder.
  std::string folder_template = (scratch_base(setup) / "chronodeck-scheme-XXXXXX").string();
  if (::mkdtemp(folder_template.data()) == nullptr) return {false, base::os_error_text(errno)};
  const std::filesystem::path folder = folder_template;
  const auto entry = folder / kEntryName;
  if (auto err = write_new_file(entry, *text)) {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return {false, *err};
  }

  std::vector<std::string> argv = setup.elevator;
  for (const char* arg : {kInstaller, "-D", "-m", "0644", "-T"}) argv.emplace_back(arg);
  argv.push_back(entry.string());
  argv.push_back(url_handler_entry_path(setup.root).string());
  const int exit_code = run_and_wait(argv);

  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  if (exit_code != 0) return {false, kRefused};
  return {true, kRegistered};
}

bool is_url_scheme_registered(const UrlSchemeSetup& setup, const std::string& program_path) {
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

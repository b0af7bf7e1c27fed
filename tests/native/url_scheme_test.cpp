// The machine-wide scheme registration against a temporary root, with an
// elevator that grants (runs the installer) or refuses (exit 126) as the
// administrator's prompt would. What runs elevated is a fixed command that
// reads the entry from a pipe: no path the user could swap is read.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "platform/url_scheme.h"
#include "support/temp_dir.h"

namespace chronodeck {
namespace {

namespace fs = std::filesystem;
using test_support::TempDir;

constexpr const char* kRegistered = "Hotovo — chronodeck:// je teď zaregistrované pro tento počítač.";
constexpr const char* kRefused = "Registrace se nezdařila (zamítnutá práva správce?).";

std::string read(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class UrlSchemeTest : public ::testing::Test {
 protected:
  UrlSchemeTest() {
    fs::create_directories(root());
    // Records its arguments and what its standard input is, then runs them.
    write_script(dir_.path / "grant", "printf '%s\\n' \"$@\" > '" + (dir_.path / "args").string() +
                                          "'\nstat -L -c '%F' /dev/stdin > '" + (dir_.path / "stdin").string() +
                                          "'\nexec \"$@\"\n");
    write_script(dir_.path / "refuse", "exit 126\n");
  }

  void write_script(const fs::path& p, const std::string& body) {
    std::ofstream(p) << "#!/bin/sh\n" << body;
    ::chmod(p.c_str(), 0755);
  }
  fs::path root() const { return dir_.path / "root"; }
  platform::UrlSchemeSetup setup(const char* elevator) const { return {root(), {(dir_.path / elevator).string()}}; }

  TempDir dir_;
};

TEST_F(UrlSchemeTest, GrantedRegistrationInstallsTheEntryWithFixedArguments) {
  const std::string program = "/opt/Chronodeck app/chronodeck";
  EXPECT_FALSE(platform::is_url_scheme_registered(setup("grant"), program));

  auto result = platform::register_url_scheme(setup("grant"), program);
  EXPECT_TRUE(result.ok);
  EXPECT_EQ(result.text, kRegistered);

  const fs::path target = root() / "usr/local/share/applications/cz.quorvex.chronodeck-url.desktop";
  // Every argument fixed: the entry comes through the pipe on standard input.
  std::vector<std::string> args;
  std::istringstream lines(read(dir_.path / "args"));
  for (std::string line; std::getline(lines, line);) args.push_back(line);
  EXPECT_EQ(args,
            (std::vector<std::string>{"/usr/bin/install", "-D", "-m", "0644", "-T", "/dev/stdin", target.string()}));
  EXPECT_EQ(read(dir_.path / "stdin"), "fifo\n");

  EXPECT_EQ(read(target),
            "[Desktop Entry]\nType=Application\nName=Chronodeck\nComment=URL:cz.quorvex.chronodeck protocol\n"
            "Exec=\"/opt/Chronodeck app/chronodeck\" %u\nTerminal=false\nNoDisplay=true\n"
            "MimeType=x-scheme-handler/chronodeck;\n");
  EXPECT_TRUE(platform::is_url_scheme_registered(setup("grant"), program));
  // Another program file, or the same path in another case, is not this program.
  EXPECT_FALSE(platform::is_url_scheme_registered(setup("grant"), "/opt/chronodeck app/chronodeck"));
  EXPECT_FALSE(platform::is_url_scheme_registered(setup("grant"), "/opt/Chronodeck app/chronodeck2"));

  // A second registration replaces the first.
  EXPECT_TRUE(platform::register_url_scheme(setup("grant"), "/opt/other/chronodeck").ok);
  EXPECT_TRUE(platform::is_url_scheme_registered(setup("grant"), "/opt/other/chronodeck"));
  EXPECT_FALSE(platform::is_url_scheme_registered(setup("grant"), program));
}

TEST_F(UrlSchemeTest, RefusedElevationChangesNothingAndCleansUp) {
  const std::string program = "/opt/chronodeck/chronodeck";
  ASSERT_TRUE(platform::register_url_scheme(setup("grant"), program).ok);

  auto result = platform::register_url_scheme(setup("refuse"), "/opt/elsewhere/chronodeck");
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.text, kRefused);
  EXPECT_TRUE(platform::is_url_scheme_registered(setup("refuse"), program));  // what it answered before

  // An elevator that cannot be started counts as refused.
  auto missing = platform::register_url_scheme({root(), {(dir_.path / "nope").string()}}, program);
  EXPECT_EQ(missing.text, kRefused);
}

TEST_F(UrlSchemeTest, AProgramPathNoEntryCanStartIsRefusedBeforeAnythingRuns) {
  constexpr const char* kUnusable =
      "Cestu k programu nelze zaregistrovat: obsahuje řídicí znaky, znak % nebo neplatné UTF-8.";
  for (const char* path : {"/opt/x\nExec=/bin/evil", "/opt/100%/chronodeck"}) {
    auto result = platform::register_url_scheme(setup("grant"), path);
    EXPECT_FALSE(result.ok) << path;
    EXPECT_EQ(result.text, kUnusable) << path;
    EXPECT_FALSE(fs::exists(dir_.path / "args")) << path;
  }
  // An entry written for such a path earlier starts nothing: it is no registration.
  const fs::path target = platform::url_handler_entry_path(root());
  fs::create_directories(target.parent_path());
  std::ofstream(target)
      << "[Desktop Entry]\nExec=\"/opt/100%%/chronodeck\" %u\nMimeType=x-scheme-handler/chronodeck;\n";
  EXPECT_FALSE(platform::is_url_scheme_registered(setup("grant"), "/opt/100%/chronodeck"));
}

TEST_F(UrlSchemeTest, EntriesThatDoNotClaimTheSchemeOrStartThisProgramAreNotARegistration) {
  const fs::path target = platform::url_handler_entry_path(root());
  fs::create_directories(target.parent_path());
  const std::string program = "/opt/chronodeck/chronodeck";
  const std::pair<const char*, bool> cases[] = {
      {"[Desktop Entry]\nExec=/opt/chronodeck/chronodeck %u\nMimeType=x-scheme-handler/chronodeck;\n", true},
      {"[Desktop Entry]\nExec=/opt/chronodeck/chronodeck %u\nMimeType=text/plain;\n", false},
      {"[Desktop Entry]\nExec=\"/opt/chronodeck/chronodeck\nMimeType=x-scheme-handler/chronodeck;\n", false},
      {"[Desktop Entry]\nExec=\nMimeType=x-scheme-handler/chronodeck;\n", false},
      {"", false},
  };
  for (const auto& [text, expected] : cases) {
    std::ofstream(target) << text;
    EXPECT_EQ(platform::is_url_scheme_registered(setup("grant"), program), expected) << text;
  }
}

}  // namespace
}  // namespace chronodeck

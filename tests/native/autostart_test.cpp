// Start with the desktop session: the user's XDG autostart entry in a
// temporary configuration folder, directly and through the page's commands.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "brix_http/sse_state.h"
#include "command/dispatcher.h"
#include "config/app_config.h"
#include "framework/framework_commands.h"
#include "oauth/oauth_state.h"
#include "platform/autostart.h"
#include "platform/linux/desktop_entry.h"
#include "platform/linux/linux_system.h"
#include "platform/process.h"
#include "support/command_answer.h"
#include "support/fake_host.h"
#include "support/temp_dir.h"
#include "support/unreachable_secret_store.h"
#include "system/system_commands.h"

namespace chronodeck {
namespace {

namespace fs = std::filesystem;
using test_support::TempDir;

std::string read(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// enable and disable return an optional error text, so a false result means success here.
// is_enabled has to follow the file on disk.
TEST(Autostart, EnableWritesAUserOnlyEntryThatStartsTheProgramAndDisableRemovesIt) {
  TempDir dir;
  platform::AutostartEntry entry(dir.path / "config", "/opt/Chronodeck/chronodeck");
  EXPECT_FALSE(entry.is_enabled());
  EXPECT_FALSE(entry.disable());  // nothing to remove is no failure

  ASSERT_FALSE(entry.enable());
  EXPECT_EQ(entry.path(), dir.path / "config/autostart/Chronodeck.desktop");
  EXPECT_TRUE(entry.is_enabled());
  const std::string text = read(entry.path());
  // Reads the path back through the entry's own quoting rules, so the check does not depend on how
  // Exec was escaped.
  EXPECT_EQ(platform::exec_program(*platform::desktop_entry_value(text, "Exec")), "/opt/Chronodeck/chronodeck");
  struct stat st {};
  ASSERT_EQ(::stat(entry.path().c_str(), &st), 0);
  // The mask drops the file type bits of st_mode; what is left must be read and write for the
  // owner alone.
  EXPECT_EQ(st.st_mode & 0777, 0600);
  ASSERT_FALSE(entry.enable());  // again: replaced, no stray temporary files
  // Counts what the folder holds: anything beyond the entry itself would be left over from the
  // replacement.
  EXPECT_EQ(std::distance(fs::directory_iterator(entry.path().parent_path()), fs::directory_iterator()), 1);

  ASSERT_FALSE(entry.disable());
  EXPECT_FALSE(entry.is_enabled());
  EXPECT_FALSE(fs::exists(entry.path()));
}

TEST(Autostart, AnEntrySwitchedOffByTheDesktopCountsAsOff) {
  TempDir dir;
  platform::AutostartEntry entry(dir.path, "/opt/chronodeck");
  // An output stream creates a file but no folders; without this the first case would read as off.
  fs::create_directories(entry.path().parent_path());
  const std::pair<const char*, bool> cases[] = {
      {"[Desktop Entry]\nExec=/opt/chronodeck\n", true},
      {"[Desktop Entry]\nExec=/opt/chronodeck\nHidden=true\n", false},
      {"[Desktop Entry]\nExec=/opt/chronodeck\nX-GNOME-Autostart-enabled=false\n", false},
      {"not an entry", false},
  };
  for (const auto& [text, on] : cases) {
    // The temporary stream is destroyed at the end of this statement, which closes the file before
    // is_enabled reads it. Opening truncates, so no text of the case before remains.
    std::ofstream(entry.path()) << text;
    EXPECT_EQ(entry.is_enabled(), on) << text;
  }
}

TEST(Autostart, FailuresComeBackAsTheSystemsText) {
  TempDir dir;
  std::ofstream(dir.path / "file") << "x";  // a file where the folder should be
  platform::AutostartEntry entry(dir.path / "file", "/opt/chronodeck");
  auto err = entry.enable();
  ASSERT_TRUE(err);
  EXPECT_NE(err->find("(os error "), std::string::npos);
  // The folder is usable here, so the failure comes from the line break in the program path, which
  // would otherwise start a line of its own in the entry.
  EXPECT_TRUE(platform::AutostartEntry(dir.path, "/opt/x\ny").enable().has_value());
}

TEST(AutostartCommands, SwitchOnAndOffInTheUsersConfigurationFolder) {
  TempDir dir;
  test_support::FakeHost host;
  auto context = config::build_app_context();
  // Builds a new system and command table for each call, so neither can remember the state between
  // calls. is_enabled after enable therefore has to find the entry written under config_home.
  auto call_in = [&](const fs::path& config_home, const char* name) {
    platform::LinuxSystem system({.config_home = config_home});
    framework::FrameworkCommands commands(host, context);
    system::add_autostart_commands(commands, system);
    test_support::Answer a;
    // The callback writes to a local by reference, so the command must have answered by the time
    // invoke returns.
    commands.invoke("settings", name, Json::object(), [&a](const CommandOutcome& o) { a.take(o); });
    return a;
  };
  auto call = [&](const char* name) { return call_in(dir.path, name); };

  EXPECT_EQ(call("plugin:autostart|is_enabled").value, false);
  EXPECT_TRUE(call("plugin:autostart|enable").ok);
  EXPECT_EQ(call("plugin:autostart|is_enabled").value, true);
  const std::string text = read(dir.path / "autostart/Chronodeck.desktop");
  // The command is given no program path, so the entry must name the running executable, here the
  // test binary. std::get throws if the lookup gave something other than a path.
  const auto program = std::get<fs::path>(platform::program_path());
  EXPECT_EQ(platform::exec_program(*platform::desktop_entry_value(text, "Exec")), program.string());
  EXPECT_TRUE(call("plugin:autostart|disable").ok);
  EXPECT_EQ(call("plugin:autostart|is_enabled").value, false);

  // A configuration folder that is a file: the error text, and the entry stays off.
  std::ofstream(dir.path / "blocker") << "x";
  auto failed = call_in(dir.path / "blocker", "plugin:autostart|enable");
  EXPECT_FALSE(failed.ok);
  EXPECT_NE(failed.value.get<std::string>().find("(os error "), std::string::npos);
  EXPECT_EQ(call_in(dir.path / "blocker", "plugin:autostart|is_enabled").value, false);
}

}  // namespace
}  // namespace chronodeck

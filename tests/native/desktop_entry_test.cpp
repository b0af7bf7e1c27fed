// Program paths written into desktop entries and read back, checked against
// GLib's own reading of the entry (the desktop's launcher).
#include <gio/gdesktopappinfo.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "platform/linux/desktop_entry.h"
#include "support/temp_dir.h"
#include "support/wait_until.h"

namespace chronodeck {
namespace {

using test_support::TempDir;

TEST(DesktopEntry, ProgramPathsRoundTripThroughExec) {
  const char* const paths[] = {
      "/opt/chronodeck/chronodeck",
      "/home/jana/Stažené soubory/chronodeck",
      "/opt/a \"quoted\" $HOME `cmd` \\back\\slash/chronodeck",
  };
  for (const char* path : paths) {
    auto arg = platform::exec_argument(path);
    ASSERT_TRUE(arg) << path;
    EXPECT_EQ(platform::exec_program(*arg + " %u"), std::string(path)) << *arg;
  }
  // A backslash is four in the file (string rule over quoting rule).
  EXPECT_EQ(platform::exec_argument("/a\\bc"), std::string("\"/a\\\\\\\\bc\""));
}

TEST(DesktopEntry, PathsThatCannotStandInAnEntryAreRefused) {
  // A percent sign: GLib looks the program up before it undoes "%%", so no
  // entry starts a program whose path has one.
  for (const char* path : {"/opt/x\nExec=/bin/evil", "/opt/x\r", "/opt/\tx", "/opt/\x7fx", "/opt/\xff\xfe", "",
                           "/opt/100%/chronodeck", "/opt/chronodeck%u"}) {
    EXPECT_FALSE(platform::exec_argument(path)) << path;
  }
}

TEST(DesktopEntry, ExecProgramOfUnquotedAndBrokenValues) {
  EXPECT_EQ(platform::exec_program("/usr/bin/chronodeck %u"), std::string("/usr/bin/chronodeck"));
  EXPECT_FALSE(platform::exec_program("\"/usr/bin/chronodeck %u"));  // quotation never closed
  EXPECT_FALSE(platform::exec_program(""));
  EXPECT_FALSE(platform::exec_program("\\q"));  // not a string escape
}

TEST(DesktopEntry, ValuesAreReadFromTheDesktopEntryGroupOnly) {
  const std::string text =
      "# comment\n[Other]\nExec=/wrong\n[Desktop Entry]\r\nName = Chronodeck\r\nExec=/right %u\n[Desktop Action x]\n"
      "Hidden=true\n";
  EXPECT_EQ(platform::desktop_entry_value(text, "Exec"), std::string("/right %u"));
  EXPECT_EQ(platform::desktop_entry_value(text, "Name"), std::string("Chronodeck"));
  EXPECT_FALSE(platform::desktop_entry_value(text, "Hidden"));
}

// GLib launches what the entry says: a script at an awkward path writes where it was started from.
TEST(DesktopEntry, TheDesktopLauncherStartsTheWrittenProgram) {
  TempDir dir;
  const auto folder = dir.path / "a \"q\" $X `c` \\b";
  std::filesystem::create_directories(folder);
  const auto script = folder / "program";
  const auto marker = dir.path / "started";
  // Written aside and renamed, so the marker appears whole.
  std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$0\" > '" << marker.string() << ".part' && mv '"
                        << marker.string() << ".part' '" << marker.string() << "'\n";
  ::chmod(script.c_str(), 0755);

  const auto entry = dir.path / "test.desktop";
  std::ofstream(entry) << "[Desktop Entry]\nType=Application\nName=T\nExec="
                       << *platform::exec_argument(script.string()) << "\n";
  GDesktopAppInfo* info = g_desktop_app_info_new_from_filename(entry.c_str());
  ASSERT_NE(info, nullptr);
  GError* error = nullptr;
  ASSERT_TRUE(g_app_info_launch(G_APP_INFO(info), nullptr, nullptr, &error)) << (error ? error->message : "");
  g_object_unref(info);
  ASSERT_TRUE(test_support::wait_until([&] { return std::filesystem::exists(marker); }));
  std::ifstream in(marker);
  std::string started;
  std::getline(in, started);
  EXPECT_EQ(started, script.string());
}

}  // namespace
}  // namespace chronodeck

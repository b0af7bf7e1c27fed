// The page's storage folders: user-only, and never where a planted link leads.
#include "files/private_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "support/temp_dir.h"

namespace chronodeck::files {
namespace {

namespace fs = std::filesystem;

mode_t mode_of(const fs::path& p) {
  struct stat st {};
  EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
  return st.st_mode & 07777;
}

TEST(PrivateFolder, MadeOrClosedUserOnlyAndALinkIsNeverUsed) {
  struct Case {
    const char* name;
    std::function<void(const fs::path& folder, const fs::path& outside)> plant;
    const char* error_part;  // nullptr: the folder is usable
  };
  const Case cases[] = {
      {"missing, with its parent", [](const fs::path&, const fs::path&) {}, nullptr},
      {"left open to all",
       [](const fs::path& f, const fs::path&) {
         fs::create_directories(f);
         fs::permissions(f, fs::perms::all);
       },
       nullptr},
      {"a link to a folder open to all",
       [](const fs::path& f, const fs::path& outside) {
         fs::create_directories(f.parent_path());
         fs::create_symlink(outside, f);
       },
       "is a symbolic link"},
      {"a link to nowhere",
       [](const fs::path& f, const fs::path& outside) {
         fs::create_directories(f.parent_path());
         fs::create_symlink(outside / "missing", f);
       },
       "is a symbolic link"},
      {"a file",
       [](const fs::path& f, const fs::path&) {
         fs::create_directories(f.parent_path());
         std::ofstream(f) << "x";
       },
       "is not a folder"},
  };
  for (const auto& c : cases) {
    test_support::TempDir dir("chronodeck-private-folder");
    const auto outside = dir.path / "outside";
    fs::create_directories(outside);
    fs::permissions(outside, fs::perms::all);
    const auto folder = dir.path / "data" / "webview";
    c.plant(folder, outside);

    const auto err = make_private_folder(folder);
    if (!c.error_part) {
      EXPECT_FALSE(err) << c.name << ": " << *err;
      EXPECT_EQ(mode_of(folder), 0700u) << c.name;
    } else {
      ASSERT_TRUE(err) << c.name;
      EXPECT_NE(err->find(folder.string() + " " + c.error_part), std::string::npos) << c.name << ": " << *err;
      EXPECT_FALSE(fs::is_directory(fs::symlink_status(folder))) << c.name;
    }
    // Whatever is planted, the place outside is neither written in nor changed.
    EXPECT_TRUE(fs::is_empty(outside)) << c.name;
    EXPECT_EQ(mode_of(outside), 0777u) << c.name;
  }
}

}  // namespace
}  // namespace chronodeck::files

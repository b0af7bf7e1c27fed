// The page's storage folders: user-only, and never where a planted link leads.
#include "files/private_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "support/temp_dir.h"

namespace chronodeck::files {
namespace {

namespace fs = std::filesystem;

// Permission bits of the entry itself: lstat does not follow a link, so a link is never reported
// with its target's mode. If the entry is missing, the failure is recorded and the zeroed struct
// gives 0.
mode_t mode_of(const fs::path& p) {
  struct stat st {};
  EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
  // Cuts off the file type and keeps the set-id and sticky bits, so a stray one would break the
  // comparison with 0700.
  return st.st_mode & 07777;
}

TEST(PrivateFolder, MadeOrClosedUserOnlyAndALinkIsNeverUsed) {
  struct Case {
    const char* name;
    // Prepares what stands at `folder` before the call; `outside` is where a planted link may
    // lead.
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
         // Creating the folder through this link would make "missing" inside `outside`, which the
         // check for an empty folder below would catch.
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
    // Set explicitly, since the mode at creation depends on the umask. At exactly 0777, a change
    // of mode made through the link would show.
    fs::permissions(outside, fs::perms::all);
    // Two levels below the temporary folder: "data" does not exist either, so the first case
    // covers a missing parent.
    const auto folder = dir.path / "data" / "webview";
    c.plant(folder, outside);

    const auto err = make_private_folder(folder);
    if (!c.error_part) {
      EXPECT_FALSE(err) << c.name << ": " << *err;
      EXPECT_EQ(mode_of(folder), 0700u) << c.name;
    } else {
      ASSERT_TRUE(err) << c.name;
      // The message must name the folder as well as the reason.
      EXPECT_NE(err->find(folder.string() + " " + c.error_part), std::string::npos) << c.name << ": " << *err;
      // The status is taken without following links, because a link to a folder would otherwise
      // pass for one. It shows that what was planted has not been replaced by a new folder.
      EXPECT_FALSE(fs::is_directory(fs::symlink_status(folder))) << c.name;
    }
    // Whatever is planted, the place outside is neither written in nor changed.
    EXPECT_TRUE(fs::is_empty(outside)) << c.name;
    EXPECT_EQ(mode_of(outside), 0777u) << c.name;
  }
}

// Another user could read what the page keeps there, or swap it: the folder
// is refused and left as it is, not taken over by closing it.
TEST(PrivateFolder, AFolderOfAnotherUserIsRefusedAndLeftAsItIs) {
  // Root may also change the mode of any folder, so a refusal here can only come from looking at
  // the owner.
  if (::geteuid() != 0) GTEST_SKIP() << "giving a folder to another user takes root";
  constexpr uid_t kNobody = 65534;
  test_support::TempDir dir("chronodeck-private-folder");
  const auto folder = dir.path / "data" / "webview";
  fs::create_directories(folder);
  fs::permissions(folder, fs::perms::all);
  ASSERT_EQ(::chown(folder.c_str(), kNobody, kNobody), 0);

  const auto err = make_private_folder(folder);
  ASSERT_TRUE(err);
  EXPECT_EQ(*err, "the folder " + folder.string() + " belongs to another user; it is not used");
  struct stat st {};
  ASSERT_EQ(::lstat(folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, kNobody);
  // Still open to all, so the owner was looked at before any change of mode.
  EXPECT_EQ(st.st_mode & 07777, 0777u);
}

}  // namespace
}  // namespace chronodeck::files

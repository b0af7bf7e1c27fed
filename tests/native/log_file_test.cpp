/*
 * Runs a size-limited log file against real temporary folders and reads the folder back to see
 * what rotation, pruning and failures left there. A test opens the log with a folder, a base name,
 * a byte limit, the number of rotated files to keep and a clock, and only then writes records.
 * Opening and writing return nothing on success and an error text on failure. The clock stands
 * still, so the name of a rotated file is known beforehand and two rotations in one test compete
 * for the same name.
 */
#include "log/log_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <future>
#include <iterator>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "support/full_disk.h"
#include "support/temp_dir.h"

namespace chronodeck::log {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;

// The byte limit of the tests that use large files. Some cases below spell out sizes close to it,
// such as 4'999'990 for ten bytes less, and must change along with it.
constexpr std::uint64_t L = 5'000'000;

struct TempDir : test_support::TempDir {
  TempDir() : test_support::TempDir("chronodeck-log") {}
};

// The rotation time every case sees: 14:05:09 UTC on 3 March 2026.
system_clock::time_point fixed_now() { return sys_days{year{2026} / 3 / 3} + hours{14} + minutes{5} + seconds{9}; }
// The rotated name carries the time of fixed_now() down to the second, so the two must be changed
// together.
constexpr const char* kRotatedNow = "Chronodeck_2026-03-03_14-05-09.log";

// The filler letter marks content that was there before the log was opened, so a test can tell it
// from records written later.
void make_file(const fs::path& path, std::uint64_t size) {
  std::ofstream out(path, std::ios::binary);
  out << std::string(size, 'o');
}

// Every file in the folder with its size.
std::map<std::string, std::uint64_t> folder_listing(const fs::path& folder) {
  // A map makes the comparison independent of the order in which the system lists the folder.
  // Comparing whole maps also catches a file too many, not just a missing one.
  std::map<std::string, std::uint64_t> files;
  for (const auto& entry : fs::directory_iterator(folder)) files[entry.path().filename().string()] = entry.file_size();
  return files;
}

// A record of `size` bytes ending in a line break.
std::string record(std::uint64_t size, char fill) {
  // The size must be at least 1, since the last byte is replaced by the line break and an empty
  // string has none.
  std::string r(size, fill);
  r.back() = '\n';
  return r;
}

// One run of the log: what lies in the folder before opening, the sizes of the records written in
// turn, and the whole folder expected afterwards. Each stamp becomes a rotated file of one byte.
struct RotationCase {
  const char* name;
  std::uint64_t active_at_start;  // 0: no active file at start
  std::vector<std::string> rotated_at_start;
  std::vector<std::uint64_t> writes;
  std::map<std::string, std::uint64_t> expected;
};

// In the last case the first record, L + 1, goes whole into the empty file. The second rotates it
// to the stamped name. The third rotates again within the same second: the earlier file moves on
// to .bak and the one with L + 2 bytes takes the stamped name.
TEST(RotatingLogFile, RotationEdgeCases) {
  // The limit is read differently at the two moments. Opening rotates a file that has already
  // reached it, so exactly L bytes are moved away. A write rotates only if the record would go
  // past it: 4'999'990 + 20 = 5'000'010 rotates first, while 4'999'980 + 20 = 5'000'000 still
  // fits. An empty file is not rotated, so a record larger than the limit is written whole.
  const RotationCase cases[] = {
      {"exactly the limit at start is rotated at opening", L, {}, {}, {{"Chronodeck.log", 0}, {kRotatedNow, L}}},
      {"one byte under the limit at start stays", L - 1, {}, {}, {{"Chronodeck.log", L - 1}}},
      {"a record that would overflow rotates first and starts the new file",
       4'999'990,
       {},
       {20},
       {{"Chronodeck.log", 20}, {kRotatedNow, 4'999'990}}},
      {"a record that exactly fills the file does not rotate", 4'999'980, {}, {20}, {{"Chronodeck.log", L}}},
      {"a record over the limit goes whole into an empty file, the next one rotates",
       0,
       {},
       {L + 10, 5},
       {{"Chronodeck.log", 5}, {kRotatedNow, L + 10}}},
      {"five rotated files at start: the two oldest go",
       100,
       {"2025-12-31_23-59-59", "2026-01-01_00-00-01", "2026-01-02_00-00-00", "2026-02-01_00-00-00",
        "2026-01-01_00-00-02"},
       {},
       {{"Chronodeck.log", 100},
        {"Chronodeck_2026-01-02_00-00-00.log", 1},
        {"Chronodeck_2026-02-01_00-00-00.log", 1},
        {"Chronodeck_2026-01-01_00-00-02.log", 1}}},
      {"a rotation during the run keeps three rotated files, the oldest goes",
       L - 1,
       {"2026-01-01_00-00-01", "2026-01-01_00-00-02", "2026-01-01_00-00-03"},
       {10},
       {{"Chronodeck.log", 10},
        {"Chronodeck_2026-01-01_00-00-02.log", 1},
        {"Chronodeck_2026-01-01_00-00-03.log", 1},
        {kRotatedNow, L - 1}}},
      {"a second rotation in the same second keeps the earlier file as .bak",
       0,
       {},
       {L + 1, L + 2, 3},
       {{"Chronodeck.log", 3}, {kRotatedNow, L + 2}, {std::string(kRotatedNow) + ".bak", L + 1}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    // With a size of zero the file is not made at all, so these cases also check that opening
    // creates it.
    if (c.active_at_start > 0) make_file(dir.path / "Chronodeck.log", c.active_at_start);
    // Opening prunes even when it does not rotate: of five rotated files and three to keep, the
    // two with the oldest stamps go.
    for (const auto& stamp : c.rotated_at_start) make_file(dir.path / ("Chronodeck_" + stamp + ".log"), 1);

    RotatingLogFile file(dir.path, "Chronodeck", L, 3, fixed_now);
    ASSERT_EQ(file.open(), std::nullopt);
    char fill = 'a';
    // Each record gets its own letter, though only the sizes are compared here.
    for (auto size : c.writes) ASSERT_EQ(file.write(record(size, fill++)), std::nullopt);

    EXPECT_EQ(folder_listing(dir.path), c.expected);
    // The reported size must include what the file held before opening, because the next decision
    // to rotate rests on it.
    EXPECT_EQ(file.size(), c.expected.at("Chronodeck.log"));
  }
}

TEST(RotatingLogFile, RecordsAreNeverSplitAcrossFiles) {
  TempDir dir;
  // With a limit of 100, the first record leaves room for 40 bytes. The second has 60, so it goes
  // whole into a new file instead of filling up the old one.
  RotatingLogFile file(dir.path, "Chronodeck", 100, 3, fixed_now);
  ASSERT_EQ(file.open(), std::nullopt);
  ASSERT_EQ(file.write(record(60, 'a')), std::nullopt);
  ASSERT_EQ(file.write(record(60, 'b')), std::nullopt);

  // The log is still open while the files are read, so a record must have reached its file by the
  // time write() returns.
  std::ifstream rotated(dir.path / kRotatedNow), active(dir.path / "Chronodeck.log");
  const std::string rotated_text{std::istreambuf_iterator<char>(rotated), {}};
  const std::string active_text{std::istreambuf_iterator<char>(active), {}};
  EXPECT_EQ(rotated_text, record(60, 'a'));
  EXPECT_EQ(active_text, record(60, 'b'));
}

TEST(RotatingLogFile, LeavesOtherFilesOfTheFolderAlone) {
  TempDir dir;
  // Each name misses the rotated pattern in one way: no time stamp, something after the extension,
  // another base name, or a stamp without leading zeros.
  const std::vector<std::string> strangers = {"Chronodeck_notes.log", "Chronodeck_2026-01-01_00-00-01.log.bak",
                                              "Other_2026-01-01_00-00-01.log", "Chronodeck_2026-1-1_0-0-1.log"};
  for (const auto& name : strangers) make_file(dir.path / name, 1);
  // Four real rotated files with three to keep make the pruning run. Without them the other files
  // would survive even if the pattern were too wide.
  for (int i = 1; i <= 4; ++i) make_file(dir.path / ("Chronodeck_2026-01-01_00-00-0" + std::to_string(i) + ".log"), 1);

  RotatingLogFile file(dir.path, "Chronodeck", L, 3, fixed_now);
  ASSERT_EQ(file.open(), std::nullopt);

  const auto listing = folder_listing(dir.path);
  for (const auto& name : strangers) EXPECT_TRUE(listing.count(name)) << name;
  EXPECT_FALSE(listing.count("Chronodeck_2026-01-01_00-00-01.log"));
  EXPECT_TRUE(listing.count("Chronodeck_2026-01-01_00-00-02.log"));
}

TEST(RotatingLogFile, AppendsToAnExistingFile) {
  TempDir dir;
  // Seven old bytes followed by the record show that opening neither empties the file nor writes
  // over its beginning.
  make_file(dir.path / "Chronodeck.log", 7);
  RotatingLogFile file(dir.path, "Chronodeck", L, 3, fixed_now);
  ASSERT_EQ(file.open(), std::nullopt);
  ASSERT_EQ(file.write("new\n"), std::nullopt);
  std::ifstream in(dir.path / "Chronodeck.log");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "ooooooonew\n");
}

// The mask drops the file type and keeps the permission bits. A failed stat is reported without
// leaving the function, and the zeroed struct then gives mode 0, which matches none of the
// expected modes.
mode_t mode_of(const fs::path& p) {
  struct stat st {};
  EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
  return st.st_mode & 07777;
}

using test_support::UmaskScope;

TEST(RotatingLogFile, FoldersAndFilesAreUserOnlyWhateverTheUmask) {
  // A umask of zero takes no bits away, so the modes found below are those the log itself asked
  // for. It is set before any folder is made.
  UmaskScope permissive(0);
  TempDir dir;
  // Neither folder exists yet. The parent must come out as private as the folder that holds the
  // log.
  const auto folder = dir.path / "cz.quorvex.chronodeck" / "logs";
  RotatingLogFile file(folder, "Chronodeck", 10, 3, fixed_now);
  ASSERT_EQ(file.open(), std::nullopt);
  // The first record is over the limit of 10 but goes into an empty file. The second forces a
  // rotation, so both a rotated and a freshly made file can be checked.
  ASSERT_EQ(file.write(record(20, 'a')), std::nullopt);
  ASSERT_EQ(file.write(record(5, 'b')), std::nullopt);

  EXPECT_EQ(mode_of(dir.path / "cz.quorvex.chronodeck"), 0700u);
  EXPECT_EQ(mode_of(folder), 0700u);
  EXPECT_EQ(mode_of(folder / "Chronodeck.log"), 0600u);
  EXPECT_EQ(mode_of(folder / kRotatedNow), 0600u);
}

TEST(RotatingLogFile, AnExistingFileReadableByOthersIsMadeUserOnly) {
  TempDir dir;
  make_file(dir.path / "Chronodeck.log", 3);
  // Readable by everyone at first: opening must tighten a file it did not create itself.
  fs::permissions(dir.path / "Chronodeck.log", fs::perms(0644));
  RotatingLogFile file(dir.path, "Chronodeck", L, 3, fixed_now);
  ASSERT_EQ(file.open(), std::nullopt);
  EXPECT_EQ(mode_of(dir.path / "Chronodeck.log"), 0600u);
}

TEST(RotatingLogFile, AFolderThatCannotBeCreatedIsAnErrorText) {
  TempDir dir;
  // A regular file stands where a parent folder would have to be. No user can create a folder
  // below it, not even root, so the test works under any account.
  make_file(dir.path / "not-a-folder", 1);
  RotatingLogFile file(dir.path / "not-a-folder" / "logs", "Chronodeck", L, 3, fixed_now);
  const auto failure = file.open();
  ASSERT_TRUE(failure.has_value());
  EXPECT_NE(failure->find("not-a-folder"), std::string::npos) << *failure;
  EXPECT_NE(failure->find("(os error "), std::string::npos) << *failure;
  EXPECT_FALSE(file.is_open());
}

// The log is the user's alone: a folder of another user's, who could read it,
// is refused; a link to a folder of the user's own (a moved log) is followed.
TEST(RotatingLogFile, TheFolderMustBeTheUsersOwnWhereverALinkLeads) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving a folder to another user takes root";
  constexpr uid_t kNobody = 65534;
  struct Case {
    const char* name;
    bool through_link;
    bool foreign;
  };
  const Case cases[] = {
      {"a folder of another user's", false, true},
      {"a link to a folder of another user's", true, true},
      {"a link to a folder of the user's own", true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const auto target = dir.path / "elsewhere";
    fs::create_directories(target);
    fs::permissions(target, fs::perms(0700));
    if (c.foreign) {
      ASSERT_EQ(::chown(target.c_str(), kNobody, kNobody), 0);
    }
    // The log is given this path, while the target is where its files must end up. The two differ
    // only when the case goes through a link.
    const auto folder = c.through_link ? dir.path / "logs" : target;
    if (c.through_link) fs::create_directory_symlink(target, folder);

    RotatingLogFile file(folder, "Chronodeck", L, 3, fixed_now);
    const auto failure = file.open();
    if (c.foreign) {
      ASSERT_TRUE(failure.has_value());
      // The message names the path as it was given, not the place the link leads to.
      EXPECT_EQ(*failure, "the folder " + folder.string() + " belongs to another user; it is not used");
      EXPECT_FALSE(file.is_open());
      // The refusal comes before anything is created in the other user's folder.
      EXPECT_TRUE(fs::is_empty(target));
    } else {
      ASSERT_EQ(failure, std::nullopt);
      ASSERT_EQ(file.write("moved\n"), std::nullopt);
      // Listing the target rather than the link shows that the six bytes of the record were
      // written to the real folder.
      EXPECT_EQ(folder_listing(target), (std::map<std::string, std::uint64_t>{{"Chronodeck.log", 6}}));
    }
  }
}

TEST(RotatingLogFile, WritingAfterTheActiveFileWasRemovedStartsANewOne) {
  TempDir dir;
  RotatingLogFile file(dir.path, "Chronodeck", 10, 3, fixed_now);
  ASSERT_EQ(file.open(), std::nullopt);
  ASSERT_EQ(file.write(record(8, 'a')), std::nullopt);
  fs::remove(dir.path / "Chronodeck.log");
  // By the old count 8 + 8 = 16 would pass the limit of 10 and call for a rotation, but there is
  // no file left to rename. The write still succeeds, the record begins a new file and no rotated
  // file appears.
  ASSERT_EQ(file.write(record(8, 'b')), std::nullopt);
  EXPECT_EQ(folder_listing(dir.path), (std::map<std::string, std::uint64_t>{{"Chronodeck.log", 8}}));
}

TEST(RotatingLogFile, AnActiveFileThatIsNoRegularFileIsRefusedWithoutWaiting) {
  TempDir dir;
  const auto active = dir.path / "Chronodeck.log";
  ASSERT_EQ(::mkfifo(active.c_str(), 0600), 0);
  RotatingLogFile file(dir.path, "Chronodeck", L, 3, fixed_now);
  // Opening a FIFO for writing normally blocks until someone opens it for reading. On a thread of
  // its own it can be given five seconds without hanging the test.
  auto opening = std::async(std::launch::async, [&file] { return file.open(); });
  if (opening.wait_for(seconds{5}) != std::future_status::ready) {
    // Let the blocked opening go before failing, or the test would never end.
    const int reader = ::open(active.c_str(), O_RDONLY | O_NONBLOCK);
    // The reading end stays open until the opening has finished, and is closed only then.
    opening.wait();
    ::close(reader);
    FAIL() << "opening a FIFO as the log file waited for a reader";
  }
  const auto failure = opening.get();
  ASSERT_TRUE(failure.has_value());
  EXPECT_NE(failure->find("not a regular file"), std::string::npos) << *failure;
  EXPECT_FALSE(file.is_open());
}

// The disk takes only part of a record (a file-size limit plays the full disk).
TEST(RotatingLogFile, ARecordTheDiskTookInPartIsCutBackSoTheNextStartsItsOwnLine) {
  // After the six bytes of "first" and its line break, a limit of 16 leaves room for 10 of the 25
  // bytes of the next record. Left in place, they would run together with the record written after
  // them.
  TempDir dir;
  RotatingLogFile file(dir.path, "Chronodeck", L, 3, fixed_now);
  ASSERT_EQ(file.open(), std::nullopt);
  ASSERT_EQ(file.write("first\n"), std::nullopt);

  {
    test_support::FullDisk full_disk(16);
    // If the limit could not be set, the record would fit and the test would show nothing.
    ASSERT_TRUE(full_disk.applied());
    EXPECT_TRUE(file.write("this record does not fit\n").has_value());
  }

  // The limit ended with the block above, so the same open log can write again after the failure.
  ASSERT_EQ(file.write("third\n"), std::nullopt);
  std::ifstream in(dir.path / "Chronodeck.log", std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "first\nthird\n");
  // The count must be cut back along with the file, to 12 here. Otherwise the lost bytes would
  // still count towards the next rotation.
  EXPECT_EQ(file.size(), text.size());
}

}  // namespace
}  // namespace chronodeck::log

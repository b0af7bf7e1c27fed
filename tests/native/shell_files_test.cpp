/*
 * Tests reading and writing state.json, the checks on task numbers and external URLs, and the
 * lookup of embedded assets. Each state test plants a starting condition in its own temporary
 * folder, calls write_state_file or read_state_file, and then looks at both the result and what is
 * left on disk. A write returns an optional error, so ASSERT_FALSE on it means success. A read
 * returns a variant: an optional text, empty when there is no file, or a StateFileError.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <optional>

#include "framework/asset_provider.h"
#include "shell/shell_commands.h"
#include "shell/state_file.h"
#include "support/full_disk.h"

namespace chronodeck {
namespace {

namespace fs = std::filesystem;

// The process id keeps parallel test runs apart, and the name keeps the tests of one run apart.
// Leftovers at the path are removed but the folder is not created, so a test that plants files
// before its first write has to create it.
fs::path temp_folder(const char* name) {
  auto p = fs::temp_directory_path() / (std::string("chronodeck-") + name + "-" + std::to_string(getpid()));
  fs::remove_all(p);
  return p;
}

TEST(StateFile, MissingThenRoundTripThenNotUtf8) {
  // Neither level exists yet: the first read meets a missing folder, not just a missing file, and
  // the write has to create both levels.
  const auto folder = temp_folder("state") / "nested";
  auto first = shell::read_state_file(folder);
  ASSERT_TRUE(std::holds_alternative<std::optional<std::string>>(first));
  EXPECT_FALSE(std::get<std::optional<std::string>>(first).has_value());

  ASSERT_FALSE(shell::write_state_file(folder, "abc"));  // not JSON, kept as is
  auto second = shell::read_state_file(folder);
  EXPECT_EQ(std::get<std::optional<std::string>>(second), std::optional<std::string>("abc"));

  struct stat st {};
  ASSERT_EQ(stat((folder / "state.json").c_str(), &st), 0);
  // The mask drops the file type bits from st_mode, so only the permissions are compared.
  EXPECT_EQ(st.st_mode & 0777, 0600);
  ASSERT_EQ(stat(folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700);

  // Neither byte can occur in UTF-8. The read has to report an error here, since an empty optional
  // would make a damaged state look like one that was never saved.
  std::ofstream(folder / "state.json", std::ios::binary) << "\xff\xfe";
  auto third = shell::read_state_file(folder);
  ASSERT_TRUE(std::holds_alternative<shell::StateFileError>(third));
  EXPECT_EQ(std::get<shell::StateFileError>(third).text, "stream did not contain valid UTF-8");
  fs::remove_all(folder.parent_path());
}

TEST(StateFile, FailedRenameKeepsTheOldContent) {
  const auto folder = temp_folder("state-rename");
  ASSERT_FALSE(shell::write_state_file(folder, "old"));
  // A folder in place of the target makes the rename fail.
  fs::remove(folder / "state.json");
  fs::create_directories(folder / "state.json" / "x");
  auto err = shell::write_state_file(folder, "new");
  ASSERT_TRUE(err);
  // Only the marker is checked, because the number and the words around it depend on which system
  // call failed.
  EXPECT_NE(err->text.find("(os error "), std::string::npos);
  std::ifstream tmp(folder / "state.json.tmp");
  std::string tmp_text((std::istreambuf_iterator<char>(tmp)), {});
  // The complete new text in the temporary file shows that writing succeeded and only the rename
  // failed. After a failed rename this file stays, unlike after a failed write.
  EXPECT_EQ(tmp_text, "new");
  fs::remove_all(folder);
}

// The disk fills up in the middle of the write (a file-size limit plays the full disk).
TEST(StateFile, AWriteTheDiskTakesOnlyInPartLeavesTheOldStateAndNoTemporaryFile) {
  const auto folder = temp_folder("state-full");
  ASSERT_FALSE(shell::write_state_file(folder, "old"));

  std::optional<shell::StateFileError> err;
  {
    // The text is 65536 bytes against a limit of 4096, so the write can start but not finish. The
    // block confines the limit to this one call; the old state was written before it.
    test_support::FullDisk full_disk(4096);
    ASSERT_TRUE(full_disk.applied());
    err = shell::write_state_file(folder, std::string(64 * 1024, 'n'));
  }

  ASSERT_TRUE(err);
  EXPECT_NE(err->text.find("(os error "), std::string::npos) << err->text;
  // symlink_status looks at the name itself, so even a dangling link left there would count.
  EXPECT_FALSE(fs::exists(fs::symlink_status(folder / "state.json.tmp")));
  EXPECT_EQ(std::get<std::optional<std::string>>(shell::read_state_file(folder)), "old");
  fs::remove_all(folder);
}

// Each case puts something unreadable at state.json and expects an error naming the reason. The
// read runs on a second thread, so that a call that blocks, as opening a FIFO without a writer
// does, is reported as a failure.
TEST(StateFile, ReadingRefusesWhatIsNoRegularFileAndWhatIsFarTooLargeWithoutWaiting) {
  const auto folder = temp_folder("state-kinds");
  const auto state = folder / "state.json";
  struct Case {
    const char* name;
    // A plain function pointer is enough because the lambdas capture nothing; the path is handed
    // in instead.
    void (*plant)(const fs::path&);
    const char* error_part;
  };
  const Case cases[] = {
      {"a FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, "not a regular file"},
      {"a folder", [](const fs::path& p) { fs::create_directories(p); }, "not a regular file"},
      {"a link to a file that could be read",
       [](const fs::path& p) {
         // The link's target is readable and valid, so the refusal can only come from the link
         // itself. It lies in the same folder and is removed with it.
         std::ofstream(p.parent_path() / "elsewhere.json", std::ios::binary) << "{}";
         fs::create_symlink(p.parent_path() / "elsewhere.json", p);
       },
       "symbolic link"},
      {"a link to the process's environment", [](const fs::path& p) { fs::create_symlink("/proc/self/environ", p); },
       "symbolic link"},
      {"a sparse file over the cap",
       [](const fs::path& p) {
         // Growing the file from two bytes to one past the cap leaves a hole, so the case needs
         // hardly any disk space.
         std::ofstream(p, std::ios::binary) << "{}";
         fs::resize_file(p, shell::kMaxStateFileBytes + 1);
       },
       "larger than"},
  };
  for (const auto& c : cases) {
    // Every case uses the same name, so what the previous one planted has to go first.
    fs::remove_all(folder);
    fs::create_directories(folder);
    c.plant(state);
    auto reading = std::async(std::launch::async, [&folder] { return shell::read_state_file(folder); });
    // A future from std::async waits for its thread in its destructor, so a stuck read cannot
    // simply be abandoned.
    if (reading.wait_for(std::chrono::seconds{5}) != std::future_status::ready) {
      // With O_NONBLOCK this open fails at once, rather than waiting in turn, if no reader has the
      // FIFO open.
      const int writer = ::open(state.c_str(), O_WRONLY | O_NONBLOCK);  // lets a blocked open go
      reading.wait();
      ::close(writer);
      ADD_FAILURE() << c.name << ": reading waited";
      continue;
    }
    auto result = reading.get();
    ASSERT_TRUE(std::holds_alternative<shell::StateFileError>(result)) << c.name;
    EXPECT_NE(std::get<shell::StateFileError>(result).text.find(c.error_part), std::string::npos)
        << c.name << ": " << std::get<shell::StateFileError>(result).text;
  }
  fs::remove_all(folder);
}

TEST(StateFile, ATextThatCouldNotBeReadBackIsNotWritten) {
  const auto folder = temp_folder("state-cap");
  ASSERT_FALSE(shell::write_state_file(folder, "old"));
  // At the cap it is written and read back; one byte more is refused, and the old state stays.
  const std::string at_cap(shell::kMaxStateFileBytes, 'a');
  ASSERT_FALSE(shell::write_state_file(folder, at_cap));
  EXPECT_EQ(std::get<std::optional<std::string>>(shell::read_state_file(folder)), at_cap);
  // Going back to a short text lets the last read tell a refused write from a shortened one.
  ASSERT_FALSE(shell::write_state_file(folder, "old"));
  auto err = shell::write_state_file(folder, at_cap + "b");
  ASSERT_TRUE(err);
  // The message spells out the cap, 16 * 1024 * 1024, so changing kMaxStateFileBytes means
  // changing this text too.
  EXPECT_EQ(err->text, "the state is larger than 16777216 bytes and is not written");
  EXPECT_EQ(std::get<std::optional<std::string>>(shell::read_state_file(folder)), "old");
  EXPECT_FALSE(fs::exists(folder / "state.json.tmp"));
  fs::remove_all(folder);
}

// The write has to succeed despite the link, not merely refuse. Opening the temporary name through
// the link would put the JSON into victim.txt.
TEST(StateFile, WritingNeverFollowsALinkPlantedAtTheTemporaryName) {
  const auto folder = temp_folder("state-link");
  fs::create_directories(folder);
  const auto victim = folder / "victim.txt";
  std::ofstream(victim, std::ios::binary) << "untouched";
  fs::create_symlink(victim, folder / "state.json.tmp");
  ASSERT_FALSE(shell::write_state_file(folder, "{\"a\":1}"));
  std::ifstream v(victim, std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(v)), {}), "untouched");
  std::ifstream st(folder / "state.json", std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(st)), {}), "{\"a\":1}");
  // Had the link itself been renamed into place, state.json would now be a link, which reading
  // refuses.
  EXPECT_FALSE(fs::is_symlink(folder / "state.json"));
  fs::remove_all(folder);
}

// Task numbers pass with letters and digits, and fail when empty or holding a space, slash or
// question mark. For URLs the scheme decides first, in either case, but "https:" with nothing
// behind it fails.
TEST(ShellChecks, TaskNumbersAndExternalAddresses) {
  const std::pair<const char*, bool> tasks[] = {{"T1234", true},   {"abc9", true},     {"", false},
                                                {"T12 34", false}, {"T1/../x", false}, {"T1?x=1", false}};
  for (const auto& [tno, ok] : tasks) EXPECT_EQ(shell::is_task_number(tno), ok) << tno;

  // Some literals are split because a hex escape takes in every hex digit that follows: without
  // the break, the "b" would become part of the escape.
  const std::pair<const char*, bool> urls[] = {{"https://brix.example/authorize?x=1", true},
                                               {"HTTP://example.com", true},
                                               {"mailto:a@b.cz", true},
                                               {"tel:+420", true},
                                               {"file:///etc/passwd", false},
                                               {"javascript:alert(1)", false},
                                               {"https:", false},
                                               {"brix://T1", false},
                                               {"https://a\nb", false},
                                               {"https://brix.example/\xC5\x99", true},
                                               {"https://a\xC2\x85"
                                                "b",
                                                false},
                                               {"https://a\xE2\x80\xA8"
                                                "b",
                                                false},
                                               {"https://evil.example/\xE2\x80\xAE"
                                                "moc.elpmaxe",
                                                false},
                                               {"https://a\xE2\x81\xA6"
                                                "b",
                                                false},
                                               {"relative/path", false}};
  for (const auto& [url, ok] : urls) EXPECT_EQ(shell::is_openable_external_url(url), ok) << url;
}

// The query and the fragment are cut off before the lookup, and a bare slash stands for the index
// page. The MIME type follows from the extension.
TEST(AssetKeys, QueryTakesNoPartAndTypesAreRight) {
  EXPECT_EQ(framework::asset_key_for_path("/index.html?win=strip"), "/index.html");
  EXPECT_EQ(framework::asset_key_for_path("/"), "/index.html");
  EXPECT_EQ(framework::asset_key_for_path("/assets/main-abc.js#x"), "/assets/main-abc.js");
  EXPECT_EQ(framework::mime_type_for("/assets/a.js"), "text/javascript");
  EXPECT_EQ(framework::mime_type_for("/assets/a.css"), "text/css");
  EXPECT_EQ(framework::mime_type_for("/favicon.svg"), "image/svg+xml");
}

TEST(AssetProvider, DecompressesExactKeysOnly) {
  // "hello" compressed with Brotli (quality 11).
  static const std::uint8_t kHello[] = {0x0f, 0x02, 0x80, 0x68, 0x65, 0x6c, 0x6c, 0x6f, 0x03};
  // The last field matches the length of the unpacked text, five bytes for "hello", while sizeof
  // gives the nine compressed ones.
  const framework::EmbeddedAsset assets[] = {{"/index.html", kHello, sizeof kHello, 5}};
  framework::AssetProvider provider(assets);
  auto a = provider.get("/index.html");
  ASSERT_TRUE(a);
  EXPECT_EQ(a->bytes, "hello");
  EXPECT_EQ(a->mime_type, "text/html");
  // Keys are compared as they stand: neither a difference in case nor a trailing slash is
  // forgiven.
  EXPECT_FALSE(provider.get("/INDEX.html"));
  EXPECT_FALSE(provider.get("/index.html/"));
}

}  // namespace
}  // namespace chronodeck

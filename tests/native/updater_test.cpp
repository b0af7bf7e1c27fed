// The update facility against the brix stand-in over https with its test CA:
// the check with the bearer header, offers newer or not, and an install that
// replaces the program file only with a package signed by the trusted key for
// the offered release and this target. A hostile server's answers (any
// version offered for any signature, a trickle, too many bytes) can at most
// make the update fail with a clear text.
#include <gtest/gtest.h>
#include <sodium.h>
#include <sys/stat.h>

#include <unistd.h>

#include <fstream>
#include <set>
#include <thread>

#include "support/minisign_tool.h"
#include "support/standin_process.h"
#include "support/temp_dir.h"
#include "support/wait_until.h"
#include "update/minisign.h"
#include "update/release_binding.h"
#include "update/updater.h"

namespace chronodeck::update {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test_support::MinisignKey;
using test_support::TempDir;

constexpr const char* kPath = "/api/ext/v1/app/update/{{target}}/{{arch}}/{{current_version}}";

// The trusted comment a release is signed with.
std::string release_comment(const std::string& version, const std::string& target = "linux-x86_64") {
  return "timestamp:1760000000\tfile:chronodeck\tversion:" + version + "\ttarget:" + target;
}

// What the stand-in's /raw/bytes/<n> serves: byte i is the pattern's i % 64.
std::string standin_pattern(std::size_t size) {
  static const std::string pattern = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ-_";
  std::string out(size, '\0');
  for (std::size_t i = 0; i < size; ++i) out[i] = pattern[i % pattern.size()];
  return out;
}

class UpdaterTest : public ::testing::Test {
 protected:
  UpdaterTest() : key_(MinisignKey::make(dir_.path / "key")), other_(MinisignKey::make(dir_.path / "other")) {}

  void SetUp() override {
    if (!standin_.started()) GTEST_SKIP() << "the stand-in did not start (is Node.js installed?)";
    const Json tokens = standin_.call("POST", "/__standin/tokens", Json::object());
    ASSERT_TRUE(tokens.contains("access_token")) << tokens.dump();
    bearer_ = "Bearer " + tokens["access_token"].get<std::string>();
    program_ = dir_.path / "bin" / "chronodeck";
    fs::create_directories(program_.parent_path());
    std::ofstream(program_) << "old program";
    ::chmod(program_.c_str(), 0750);
  }

  UpdaterConfig config(const std::string& base) const {
    return {base + kPath, "3.1.0", "linux", "x86_64", key_.setting(), standin_.ca_file(), program_};
  }
  Updater updater() const { return Updater(config(standin_.https())); }

  // Registers a release whose package is `bytes`, with the given signature file (base64);
  // `package_url`, a path on the stand-in, is offered in place of the package's address.
  void register_release(const std::string& version, const std::string& bytes, const std::string& signature,
                        const std::string& package_url = {}) {
    Json release{{"version", version}, {"package", test_support::base64_of(bytes)}, {"signature", signature}};
    if (!package_url.empty()) release["packageUrl"] = package_url;
    const Json r = standin_.call("POST", "/__standin/update", release);
    ASSERT_TRUE(r.contains("url")) << r.dump();
  }
  std::string signed_by(const MinisignKey& k, const std::string& bytes, const std::string& comment,
                        bool legacy = false) {
    const auto file = dir_.path / ("pkg-" + std::to_string(++packages_));
    std::ofstream(file, std::ios::binary) << bytes;
    return k.sign(file, legacy, comment.c_str());
  }
  std::string release_signed(const std::string& bytes, const std::string& version = "3.2.0") {
    return signed_by(key_, bytes, release_comment(version));
  }
  // A raw stream on the stand-in: `count` single bytes, one every `every_ms`.
  std::string trickle(int count, int every_ms) {
    Json chunks = Json::array();
    for (int i = 0; i < count; ++i) chunks.push_back({{"text", "x"}, {"delayMs", every_ms}});
    const Json r = standin_.call(
        "POST", "/__standin/raw-stream",
        Json{{"chunks", chunks}, {"headers", {{"Content-Type", "application/octet-stream"}}}, {"end", "close"}});
    return r.value("path", "");
  }
  // A raw stream on the stand-in that announces `length` bytes, sends `sent`
  // and then holds the connection open without another byte.
  std::string announcing(std::size_t length, const std::string& sent) {
    Json chunks = Json::array();
    if (!sent.empty()) chunks.push_back({{"text", sent}});
    const Json r = standin_.call(
        "POST", "/__standin/raw-stream",
        Json{{"chunks", chunks},
             {"headers", {{"Content-Type", "application/octet-stream"}, {"Content-Length", std::to_string(length)}}},
             {"end", "hold"}});
    return r.value("path", "");
  }
  std::optional<UpdateOffer> checked() {
    auto result = updater().check({{"Authorization", bearer_}}, 15s);
    EXPECT_TRUE(std::holds_alternative<std::optional<UpdateOffer>>(result)) << std::get<std::string>(result);
    return std::holds_alternative<std::optional<UpdateOffer>>(result) ? std::get<std::optional<UpdateOffer>>(result)
                                                                      : std::nullopt;
  }
  Json requests(const std::string& path) { return standin_.call("GET", "/__standin/requests?path=" + path); }

  test_support::StandinProcess standin_;
  TempDir dir_;
  MinisignKey key_;
  MinisignKey other_;
  std::string bearer_;
  fs::path program_;
  int packages_ = 0;
};

TEST_F(UpdaterTest, OnlyANewerVersionIsOfferedAndTheTokenReachesTheEndpoint) {
  EXPECT_EQ(checked(), std::nullopt);  // 204: nothing registered

  const std::string bytes = "new program";
  for (const char* version : {"3.0.9", "3.1.0", "3.1.0-rc.1"}) {
    register_release(version, bytes, release_signed(bytes, version));
    EXPECT_EQ(checked(), std::nullopt) << version;
  }
  register_release("3.2.0", bytes, release_signed(bytes));
  auto offer = checked();
  ASSERT_TRUE(offer);
  EXPECT_EQ(offer->version, "3.2.0");
  EXPECT_EQ(offer->url.rfind(standin_.https(), 0), 0u) << offer->url;

  const Json seen = requests("/api/ext/v1/app/update/linux/x86_64/3.1.0");
  ASSERT_TRUE(seen.is_array() && !seen.empty()) << seen.dump();
  const Json last = seen.back();
  EXPECT_EQ(last["scheme"], "https");
  EXPECT_EQ(last["headers"]["authorization"], bearer_);
}

TEST_F(UpdaterTest, FailedChecksAreErrors) {
  const struct {
    std::string base;
    std::string path;
    const char* expected;
  } cases[] = {
      {standin_.http(), kPath, "must use https"},
      {standin_.https(), "/raw/status/500?t={{target}}", "status 500"},
      {standin_.https(), "/raw/status/200?body=nope&t={{target}}", "not a JSON object"},
      {standin_.https(), "/raw/silent?t={{target}}", "timed out"},
  };
  for (const auto& c : cases) {
    UpdaterConfig cfg = config(c.base);
    cfg.endpoint_template = c.base + c.path;
    auto result = Updater(cfg).check({}, 1500ms);
    ASSERT_TRUE(std::holds_alternative<std::string>(result)) << c.path;
    EXPECT_NE(std::get<std::string>(result).find(c.expected), std::string::npos)
        << c.path << ": " << std::get<std::string>(result);
  }
  // A limit of nothing would be no limit at all to the transfer: refused before anything is asked.
  auto unlimited = updater().check({{"Authorization", bearer_}}, 0ms);
  ASSERT_TRUE(std::holds_alternative<std::string>(unlimited));
  EXPECT_EQ(std::get<std::string>(unlimited), kNoCheckLimit);
  EXPECT_TRUE(requests("/api/ext/v1/app/update/linux/x86_64/3.1.0").empty());

  // Without the test CA the stand-in's certificate is refused.
  UpdaterConfig untrusted = config(standin_.https());
  untrusted.ca_file.clear();
  auto refused = Updater(untrusted).check({{"Authorization", bearer_}}, 5s);
  ASSERT_TRUE(std::holds_alternative<std::string>(refused));
  EXPECT_TRUE(requests("/api/ext/v1/app/update/linux/x86_64/3.1.0").empty());
}

TEST_F(UpdaterTest, AGoodPackageReplacesTheProgramFileWithExactlyItsBytes) {
  // Large enough that a buffer grown by doubling would show it.
  const std::string bytes = std::string("#!/bin/sh\necho new\n\0\xff", 21) + std::string(60'001, 'p');
  register_release("3.2.0", bytes, release_signed(bytes));
  auto offer = checked();
  ASSERT_TRUE(offer);
  auto package = updater().download(*offer, {{"Authorization", bearer_}});
  ASSERT_TRUE(std::holds_alternative<VerifiedPackage>(package)) << std::get<std::string>(package);
  // Reserved once from the announced length: no second, larger buffer.
  EXPECT_EQ(std::get<VerifiedPackage>(package).bytes.capacity(), bytes.size());
  ASSERT_EQ(updater().install(std::get<VerifiedPackage>(package)), std::nullopt);
  EXPECT_EQ(test_support::read_file(program_), bytes);
  struct stat st {};
  ASSERT_EQ(::stat(program_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0750u);  // the rights of the file it replaced
  EXPECT_EQ(std::distance(fs::directory_iterator(program_.parent_path()), fs::directory_iterator()), 1);
}

// Without an announced length the package's buffer grows by doubling, and the
// last step stops at the largest package allowed, not at twice the one before.
TEST_F(UpdaterTest, AChunkedPackageNearTheLimitNeverTakesMoreThanTheLimit) {
  UpdaterConfig capped = config(standin_.https());
  capped.max_package_bytes = 1'000'000;
  const std::size_t size = 999'000;
  const std::string bytes = standin_pattern(size);
  register_release("3.2.0", "unused", release_signed(bytes), "/raw/bytes/" + std::to_string(size) + "?chunked=1");
  auto offer = checked();
  ASSERT_TRUE(offer);
  auto package = Updater(capped).download(*offer, {});
  ASSERT_TRUE(std::holds_alternative<VerifiedPackage>(package)) << std::get<std::string>(package);
  const BoundedBuffer& got = std::get<VerifiedPackage>(package).bytes;
  EXPECT_TRUE(got.view() == bytes);
  EXPECT_LE(got.capacity(), capped.max_package_bytes);
}

// Whatever a hostile endpoint offers, only the release signed for this very
// offer and target installs; everything else fails with its reason.
TEST_F(UpdaterTest, HostileOffersLeaveTheProgramFileUntouched) {
  const std::string bytes = "new program";
  // A prehashed signature relabelled as legacy, offered with the 64-byte digest as the package.
  std::string digest(crypto_generichash_BYTES_MAX, '\0');
  crypto_generichash(reinterpret_cast<unsigned char*>(digest.data()), digest.size(),
                     reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), nullptr, 0);
  std::string relabelled;
  {
    const std::string good = release_signed(bytes, "99.0.0");
    std::string file = test_support::read_file(dir_.path / ("pkg-" + std::to_string(packages_) + ".minisig"));
    ASSERT_EQ(test_support::base64_of(file), good);
    const size_t start = file.find('\n') + 1;
    // The base64 of "ED" starts "RU", of "Ed" "RW"; the key id's bits follow unchanged.
    ASSERT_EQ(file.substr(start, 2), "RU");
    file.replace(start, 2, "RW");
    relabelled = test_support::base64_of(file);
  }
  const struct {
    const char* what;
    std::string package;
    std::string signature;
    std::string reason;
  } cases[] = {
      {"relabelled to legacy over the digest", digest, relabelled, kUnknownAlgorithm},
      {"legacy signature", bytes, signed_by(key_, bytes, release_comment("99.0.0"), true), kUnknownAlgorithm},
      {"an older release offered as the newest", bytes, release_signed(bytes, "3.0.0"),
       "the update was signed as version 3.0.0, not as the offered 99.0.0"},
      {"the running release offered as the newest", bytes, release_signed(bytes, "3.1.0"),
       "the update was signed as version 3.1.0, not as the offered 99.0.0"},
      {"a release for another architecture", bytes, signed_by(key_, bytes, release_comment("99.0.0", "linux-aarch64")),
       "the update was signed for linux-aarch64, not for linux-x86_64"},
      {"a file signed without naming a release", bytes, signed_by(key_, bytes, "timestamp:1\tfile:chronodeck"),
       kUnboundRelease},
      {"tampered package", bytes, release_signed("another program", "99.0.0"), kBadSignature},
      {"another key", bytes, signed_by(other_, bytes, release_comment("99.0.0")), kKeyMismatch},
      {"no signature", bytes, "", kNoSignature},
  };
  for (const auto& c : cases) {
    register_release("99.0.0", c.package, c.signature);
    auto offer = checked();
    ASSERT_TRUE(offer) << c.what;
    auto package = updater().download(*offer, {{"Authorization", bearer_}});
    ASSERT_TRUE(std::holds_alternative<std::string>(package)) << c.what;
    EXPECT_EQ(std::get<std::string>(package), c.reason) << c.what;
    EXPECT_EQ(test_support::read_file(program_), "old program");
  }

  // Offered as itself, a release that is not newer is no update either.
  register_release("3.2.0", bytes, release_signed(bytes, "3.1.0"));
  auto offer = checked();
  ASSERT_TRUE(offer);
  offer->version = "3.1.0";
  auto package = updater().download(*offer, {});
  ASSERT_TRUE(std::holds_alternative<std::string>(package));
  EXPECT_EQ(std::get<std::string>(package),
            "the update was signed as version 3.1.0, which is not newer than the running 3.1.0");
}

// A download ends: at its overall deadline however slowly bytes trickle in, at
// once when more is announced than a package may be (before a byte of the body
// is kept, so a server that announces much and then stalls is refused without
// waiting for the deadline), and when it is stopped.
TEST_F(UpdaterTest, HostileDeliveriesEndWithAClearText) {
  UpdaterConfig small = config(standin_.https());
  small.max_package_bytes = 1000;
  small.slowest_bytes_per_second = 500;  // a 2 s deadline
  ASSERT_EQ(download_deadline(small), 2000ms);
  EXPECT_EQ(download_deadline(config(standin_.https())), 2048s);  // 512 MiB at 256 KiB/s

  const struct {
    const char* what;
    std::string package_url;
    std::string reason;
  } cases[] = {
      // 1.4 bytes a second passes the stall rule; 40 of them would take 28 s.
      {"a trickle", trickle(40, 700), "Operation timed out after 2"},
      {"more announced than allowed", "/raw/bytes/5000", kPackageTooLarge},
      // Refused from the headers alone: no body byte ever comes.
      {"more announced than allowed, then nothing", announcing(5000, ""), kPackageTooLarge},
      // Refused at the first bytes, before they are kept.
      {"more announced than allowed, then a few bytes", announcing(5000, "0123456789"), kPackageTooLarge},
      {"more sent than allowed", "/raw/bytes/5000?chunked=1", kPackageTooLarge},
  };
  for (const auto& c : cases) {
    register_release("3.2.0", "unused", release_signed("unused"), c.package_url);
    auto offer = checked();
    ASSERT_TRUE(offer) << c.what;
    const auto started = std::chrono::steady_clock::now();
    auto package = Updater(small).download(*offer, {});
    ASSERT_TRUE(std::holds_alternative<std::string>(package)) << c.what;
    EXPECT_EQ(std::get<std::string>(package).rfind(c.reason, 0), 0u)
        << c.what << ": " << std::get<std::string>(package);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 10s) << c.what;
  }

  // Stopped while bytes trickle in (with the full deadline of a real package).
  const std::string slow = trickle(40, 700);
  register_release("3.2.0", "unused", release_signed("unused"), slow);
  auto offer = checked();
  ASSERT_TRUE(offer);
  auto stop = base::make_stop_flag();
  std::thread stopper([this, stop, slow] {
    test_support::wait_until([&] { return !requests(slow).empty(); });
    base::request_stop(stop);
  });
  const auto started = std::chrono::steady_clock::now();
  auto package = updater().download(*offer, {}, stop);
  stopper.join();
  ASSERT_TRUE(std::holds_alternative<std::string>(package));
  EXPECT_EQ(std::get<std::string>(package), kUpdateCancelled);
  EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
  EXPECT_EQ(test_support::read_file(program_), "old program");
}

TEST_F(UpdaterTest, AnInstallThatCannotWriteFailsWithTheSystemsText) {
  UpdaterConfig cfg = config(standin_.https());
  cfg.executable = dir_.path / "gone" / "chronodeck";
  auto err = Updater(cfg).install(VerifiedPackage{BoundedBuffer::copy_of("new")});
  ASSERT_TRUE(err);
  EXPECT_NE(err->find("(os error 2)"), std::string::npos) << *err;
  EXPECT_FALSE(fs::exists(dir_.path / "gone"));
}

// An install killed before its rename leaves its new file beside the program.
// The next install removes exactly those: this program's name, the six
// letters or digits of the unique part, a regular file of this user's; no
// link is followed and nothing else goes.
TEST(UpdateInstall, RemovesOnlyThisProgramsOwnLeftoversBesideIt) {
  TempDir dir;
  const fs::path folder = dir.path / "bin";
  const fs::path program = folder / "chronodeck";
  fs::create_directories(folder);
  std::ofstream(program) << "old program";
  const fs::path outside = dir.path / "elsewhere";
  std::ofstream(outside) << "not ours";

  enum class Kind { File, Link, Folder, OthersFile };
  const struct {
    const char* name;
    Kind kind;
    bool removed;
  } cases[] = {
      {".chronodeck.new-Ab3xY9", Kind::File, true},    {".chronodeck.new-000000", Kind::File, true},
      {".chronodeck.new-Ab3xY", Kind::File, false},    {".chronodeck.new-Ab3xY90", Kind::File, false},
      {".chronodeck.new-Ab-xY9", Kind::File, false},   {".chronodeck.new-Ab3xY9~", Kind::File, false},
      {"chronodeck.new-Ab3xY9", Kind::File, false},    {".chronodeck-beta.new-Ab3xY9", Kind::File, false},
      {".state.json.new-Ab3xY9", Kind::File, false},   {".chronodeck.new-Link01", Kind::Link, false},
      {".chronodeck.new-Dir001", Kind::Folder, false}, {".chronodeck.new-Other1", Kind::OthersFile, false},
  };
  // What the folder must hold afterwards: the program and whatever is not a leftover.
  std::set<std::string> expected = {"chronodeck"};
  for (const auto& c : cases) {
    const fs::path at = folder / c.name;
    switch (c.kind) {
      case Kind::File:
        std::ofstream(at) << "half a package";
        break;
      case Kind::Link:
        fs::create_symlink(outside, at);
        break;
      case Kind::Folder:
        fs::create_directory(at);
        break;
      case Kind::OthersFile:
        // Only a privileged run can give a file away; otherwise every file here is the user's own.
        if (::geteuid() != 0) continue;
        std::ofstream(at) << "someone else's";
        ASSERT_EQ(::chown(at.c_str(), 65534, 65534), 0);
        break;
    }
    if (!c.removed) expected.insert(c.name);
  }

  UpdaterConfig cfg;
  cfg.executable = program;
  ASSERT_EQ(Updater(cfg).install(VerifiedPackage{BoundedBuffer::copy_of("new program")}), std::nullopt);
  EXPECT_EQ(test_support::read_file(program), "new program");
  std::set<std::string> left;
  for (const auto& e : fs::directory_iterator(folder)) left.insert(e.path().filename().string());
  EXPECT_EQ(left, expected);
  EXPECT_EQ(test_support::read_file(outside), "not ours");
}

}  // namespace
}  // namespace chronodeck::update

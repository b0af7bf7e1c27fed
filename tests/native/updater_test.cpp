// The update facility against the brix stand-in over https with its test CA:
// the check with the bearer header, offers newer or not, and an install that
// replaces the program file only with a package signed by the trusted key.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "support/minisign_tool.h"
#include "support/standin_process.h"
#include "support/temp_dir.h"
#include "update/minisign.h"
#include "update/updater.h"

namespace chronodeck::update {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test_support::MinisignKey;
using test_support::TempDir;

constexpr const char* kPath = "/api/ext/v1/app/update/{{target}}/{{arch}}/{{current_version}}";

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

  // Registers a release whose package is `bytes`, with the given signature file (base64).
  void register_release(const std::string& version, const std::string& bytes, const std::string& signature) {
    const Json r = standin_.call(
        "POST", "/__standin/update",
        Json{{"version", version}, {"package", test_support::base64_of(bytes)}, {"signature", signature}});
    ASSERT_TRUE(r.contains("url")) << r.dump();
  }
  std::string signed_by(const MinisignKey& k, const std::string& bytes, bool legacy = false) {
    const auto file = dir_.path / ("pkg-" + std::to_string(++packages_));
    std::ofstream(file, std::ios::binary) << bytes;
    return k.sign(file, legacy);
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
    register_release(version, bytes, signed_by(key_, bytes));
    EXPECT_EQ(checked(), std::nullopt) << version;
  }
  register_release("3.2.0", bytes, signed_by(key_, bytes));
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
  // Without the test CA the stand-in's certificate is refused.
  UpdaterConfig untrusted = config(standin_.https());
  untrusted.ca_file.clear();
  auto refused = Updater(untrusted).check({{"Authorization", bearer_}}, 5s);
  ASSERT_TRUE(std::holds_alternative<std::string>(refused));
  EXPECT_TRUE(requests("/api/ext/v1/app/update/linux/x86_64/3.1.0").empty());
}

TEST_F(UpdaterTest, AGoodPackageReplacesTheProgramFileWithExactlyItsBytes) {
  for (bool legacy : {false, true}) {
    const std::string bytes = std::string("#!/bin/sh\necho new\n\0\xff", 21) + (legacy ? "legacy" : "prehashed");
    register_release("3.2.0", bytes, signed_by(key_, bytes, legacy));
    auto offer = checked();
    ASSERT_TRUE(offer);
    auto package = updater().download(*offer, {{"Authorization", bearer_}});
    ASSERT_TRUE(std::holds_alternative<VerifiedPackage>(package)) << std::get<std::string>(package);
    ASSERT_EQ(updater().install(std::get<VerifiedPackage>(package)), std::nullopt);
    EXPECT_EQ(test_support::read_file(program_), bytes);
    struct stat st {};
    ASSERT_EQ(::stat(program_.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0750u);  // the rights of the file it replaced
    EXPECT_EQ(std::distance(fs::directory_iterator(program_.parent_path()), fs::directory_iterator()), 1);
  }
}

TEST_F(UpdaterTest, BadlySignedPackagesLeaveTheProgramFileUntouched) {
  const std::string bytes = "new program";
  std::string tampered_signature = signed_by(key_, "another program");
  const struct {
    const char* what;
    std::string signature;
    const char* reason;
  } cases[] = {
      {"tampered package", tampered_signature, kBadSignature},
      {"another key", signed_by(other_, bytes), kKeyMismatch},
      {"no signature", "", kNoSignature},
  };
  for (const auto& c : cases) {
    register_release("3.2.0", bytes, c.signature);
    auto offer = checked();
    ASSERT_TRUE(offer) << c.what;
    auto package = updater().download(*offer, {{"Authorization", bearer_}});
    ASSERT_TRUE(std::holds_alternative<std::string>(package)) << c.what;
    EXPECT_EQ(std::get<std::string>(package), c.reason) << c.what;
    EXPECT_EQ(test_support::read_file(program_), "old program");
  }
}

TEST_F(UpdaterTest, AnInstallThatCannotWriteFailsWithTheSystemsText) {
  UpdaterConfig cfg = config(standin_.https());
  cfg.executable = dir_.path / "gone" / "chronodeck";
  auto err = Updater(cfg).install(VerifiedPackage{"new"});
  ASSERT_TRUE(err);
  EXPECT_NE(err->find("(os error 2)"), std::string::npos) << *err;
  EXPECT_FALSE(fs::exists(dir_.path / "gone"));
}

}  // namespace
}  // namespace chronodeck::update

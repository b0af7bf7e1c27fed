// The update signature check against signatures made by Debian's minisign:
// both algorithms accepted, every kind of bad signature refused.
#include <gtest/gtest.h>

#include <fstream>

#include "config/build_settings.h"
#include "support/minisign_tool.h"
#include "support/temp_dir.h"
#include "update/minisign.h"
#include "update/semver.h"

namespace chronodeck::update {
namespace {

using test_support::MinisignKey;
using test_support::TempDir;

class MinisignTest : public ::testing::Test {
 protected:
  MinisignTest() : key_(MinisignKey::make(dir_.path / "key")), other_(MinisignKey::make(dir_.path / "other")) {
    std::ofstream(file_, std::ios::binary) << std::string("#!/bin/sh\necho 3.2.0\n\0binary", 24);
  }
  MinisignPublicKey public_key(const MinisignKey& k) {
    return std::get<MinisignPublicKey>(parse_public_key_setting(k.setting()));
  }
  std::string content() { return test_support::read_file(file_); }

  TempDir dir_;
  MinisignKey key_;
  MinisignKey other_;
  std::filesystem::path file_ = dir_.path / "package";
};

TEST_F(MinisignTest, PrehashedAndLegacySignaturesOfTheFileAreAccepted) {
  for (bool legacy : {false, true}) {
    const std::string signature = key_.sign(file_, legacy);
    ASSERT_FALSE(signature.empty());
    EXPECT_EQ(verify_minisign(content(), signature, public_key(key_)), std::nullopt) << "legacy " << legacy;
  }
}

TEST_F(MinisignTest, BadSignaturesAreRefusedWithTheirReason) {
  const std::string good = key_.sign(file_);
  const std::string legacy = key_.sign(file_, true);
  std::string tampered = content();
  tampered.back() ^= 1;

  // The trusted comment edited after signing (the global signature no longer covers it).
  std::string file = test_support::read_file(file_.string() + ".minisig");
  file.replace(file.find("trusted comment: test"), 21, "trusted comment: tesT");
  const std::string edited_comment = test_support::base64_of(file);
  // An algorithm minisign does not know: "Ex" in place of "ED".
  std::string sig_file = test_support::read_file(file_.string() + ".minisig");
  const size_t line = sig_file.find('\n') + 1;
  sig_file.replace(line, 2, "RX");  // base64 "RX.." decodes to "E" and another second byte
  const std::string unknown = test_support::base64_of(sig_file);

  const struct {
    const char* what;
    std::string data;
    std::string signature;
    MinisignPublicKey key;
    const char* reason;
  } cases[] = {
      {"tampered package", tampered, good, public_key(key_), kBadSignature},
      {"tampered package, legacy", tampered, legacy, public_key(key_), kBadSignature},
      {"another key", content(), other_.sign(file_), public_key(key_), kKeyMismatch},
      {"edited trusted comment", content(), edited_comment, public_key(key_), kBadGlobalSignature},
      {"unknown algorithm", content(), unknown, public_key(key_), kUnknownAlgorithm},
      {"no signature", content(), "", public_key(key_), kNoSignature},
      {"not base64", content(), "%%%", public_key(key_), kUnreadableSignature},
      {"not a signature file", content(), test_support::base64_of("hello"), public_key(key_), kUnreadableSignature},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(verify_minisign(c.data, c.signature, c.key), std::optional<std::string>(c.reason)) << c.what;
  }
}

TEST_F(MinisignTest, PublicKeySettings) {
  EXPECT_TRUE(std::holds_alternative<MinisignPublicKey>(parse_public_key_setting(key_.setting())));
  // The key this build trusts is a valid one (the build checks it too).
  EXPECT_TRUE(std::holds_alternative<MinisignPublicKey>(parse_public_key_setting(config::kUpdaterPubkey)));
  for (const char* bad : {"", "%%", "aGVsbG8=", "dW50cnVzdGVkIGNvbW1lbnQ6IHgKUldRCg=="}) {
    EXPECT_TRUE(std::holds_alternative<std::string>(parse_public_key_setting(bad))) << bad;
  }
}

TEST(Semver, PrecedenceOrder) {
  const char* const ordered[] = {"1.0.0-alpha",  "1.0.0-alpha.1", "1.0.0-alpha.beta", "1.0.0-beta",
                                 "1.0.0-beta.2", "1.0.0-beta.11", "1.0.0-rc.1",       "1.0.0",
                                 "3.1.0",        "3.1.1",         "3.2.0-beta.1",     "3.10.0"};
  for (size_t i = 0; i + 1 < std::size(ordered); ++i) {
    auto a = parse_semver(ordered[i]), b = parse_semver(ordered[i + 1]);
    ASSERT_TRUE(a && b) << ordered[i] << " " << ordered[i + 1];
    EXPECT_LT(compare_semver(*a, *b), 0) << ordered[i] << " < " << ordered[i + 1];
    EXPECT_GT(compare_semver(*b, *a), 0);
  }
  EXPECT_EQ(compare_semver(*parse_semver("3.1.0+build.7"), *parse_semver("v3.1.0")), 0);
  for (const char* bad : {"", "3.1", "3.1.0.1", "03.1.0", "3.1.0-", "3.1.0-01", "3.x.0", "3.1.0-a..b", "3.1.0+"}) {
    EXPECT_FALSE(parse_semver(bad)) << bad;
  }
}

}  // namespace
}  // namespace chronodeck::update

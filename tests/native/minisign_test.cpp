// The update signature check against signatures made by Debian's minisign:
// prehashed signatures accepted with their trusted comment, legacy ones and
// every kind of bad signature refused.
#include <gtest/gtest.h>

#include <sodium.h>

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
  // The key pairs are made inside dir_, so dir_ has to stay declared before key_ and other_:
  // members are initialised in declaration order, whatever this list says.
  MinisignTest() : key_(MinisignKey::make(dir_.path / "key")), other_(MinisignKey::make(dir_.path / "other")) {
    // The explicit length carries the NUL byte into the package, where a plain C string would end
    // at it. The temporary stream closes at the end of the statement, so a later signing reads the
    // finished file.
    std::ofstream(file_, std::ios::binary) << std::string("#!/bin/sh\necho 3.2.0\n\0binary", 24);
  }
  MinisignPublicKey public_key(const MinisignKey& k) {
    // A setting that does not parse makes std::get throw, which fails the test instead of going on
    // with an empty key.
    return std::get<MinisignPublicKey>(parse_public_key_setting(k.setting()));
  }
  std::string content() { return test_support::read_file(file_); }

  TempDir dir_;
  MinisignKey key_;
  MinisignKey other_;
  std::filesystem::path file_ = dir_.path / "package";
};

// The signature file of the last signing with its algorithm bytes replaced.
std::string relabelled(const std::filesystem::path& signature_file, const char* algorithm) {
  std::string file = test_support::read_file(signature_file);
  // The first line of a minisign file is the untrusted comment and the second the base64
  // signature, so start and end enclose the second line without its line feed.
  const size_t start = file.find('\n') + 1;
  const size_t end = file.find('\n', start);
  // The decoded line is 74 bytes: 2 for the algorithm, 8 for the key id and 64 for the Ed25519
  // signature. Only the first two are swapped, so key id and signature stay genuine.
  std::string raw(74, '\0');
  size_t len = 0;
  EXPECT_EQ(sodium_base642bin(reinterpret_cast<unsigned char*>(raw.data()), raw.size(), file.data() + start,
                              end - start, nullptr, &len, nullptr, sodium_base64_VARIANT_ORIGINAL),
            0);
  raw.replace(0, 2, algorithm);
  file.replace(start, end - start, test_support::base64_of(raw));
  // The check takes the signature file as a whole in base64, so the edited file is encoded once
  // more around the inner encoding.
  return test_support::base64_of(file);
}

std::string blake2b_512(const std::string& data) {
  std::string digest(crypto_generichash_BYTES_MAX, '\0');
  // No key is passed, which gives the plain 64-byte BLAKE2b digest that minisign signs in its
  // prehashed mode.
  crypto_generichash(reinterpret_cast<unsigned char*>(digest.data()), digest.size(),
                     reinterpret_cast<const unsigned char*>(data.data()), data.size(), nullptr, 0);
  return digest;
}

TEST_F(MinisignTest, APrehashedSignatureIsAcceptedWithItsTrustedComment) {
  const std::string signature = key_.sign(file_, false, "version:3.2.0\ttarget:linux-x86_64");
  ASSERT_FALSE(signature.empty());
  auto verdict = verify_minisign(content(), signature, public_key(key_));
  ASSERT_TRUE(std::holds_alternative<SignedComment>(verdict)) << std::get<std::string>(verdict);
  EXPECT_EQ(std::get<SignedComment>(verdict).text, "version:3.2.0\ttarget:linux-x86_64");
}

TEST_F(MinisignTest, BadSignaturesAreRefusedWithTheirReason) {
  // Signing leaves its result in package.minisig, which the edits below read back. They must
  // therefore all be done before the legacy signing further down, which works on the same package.
  const std::string good = key_.sign(file_);
  // A prehashed signature relabelled as legacy: it signs the digest, so the
  // digest itself would pass as the package.
  const std::string relabel = relabelled(file_.string() + ".minisig", "Ed");
  std::string tampered = content();
  // Flipping one bit keeps the length, so only the content can give the change away.
  tampered.back() ^= 1;

  // The trusted comment edited after signing (the global signature no longer covers it).
  std::string file = test_support::read_file(file_.string() + ".minisig");
  // Both texts are 21 characters, so nothing else moves. The search would also match inside an
  // "untrusted comment: test" line, which comes earlier in the file, so the untrusted comment must
  // not begin with "test".
  file.replace(file.find("trusted comment: test"), 21, "trusted comment: tesT");
  const std::string edited_comment = test_support::base64_of(file);
  // An algorithm minisign does not know: "Ex" in place of "ED".
  std::string sig_file = test_support::read_file(file_.string() + ".minisig");
  const size_t line = sig_file.find('\n') + 1;
  // "X" is 23, or 010111, and its last four bits are the upper half of the second byte: that half
  // goes from 4 to 7, so 'D' (0x44) becomes 0x74.
  sig_file.replace(line, 2, "RX");  // base64 "RX.." decodes to "E" and another second byte
  const std::string unknown = test_support::base64_of(sig_file);
  const std::string legacy = key_.sign(file_, true);

  // The exact reason matters as much as the refusal. The edited comment row, for instance, leaves
  // the package and its own signature intact, so kBadGlobalSignature shows that the check went on
  // to the second signature.
  const struct {
    const char* what;
    std::string data;
    std::string signature;
    MinisignPublicKey key;
    const char* reason;
  } cases[] = {
      {"tampered package", tampered, good, public_key(key_), kBadSignature},
      {"prehashed relabelled as legacy, over the digest", blake2b_512(content()), relabel, public_key(key_),
       kUnknownAlgorithm},
      {"legacy", content(), legacy, public_key(key_), kUnknownAlgorithm},
      {"another key", content(), other_.sign(file_), public_key(key_), kKeyMismatch},
      {"edited trusted comment", content(), edited_comment, public_key(key_), kBadGlobalSignature},
      {"unknown algorithm", content(), unknown, public_key(key_), kUnknownAlgorithm},
      {"no signature", content(), "", public_key(key_), kNoSignature},
      {"not base64", content(), "%%%", public_key(key_), kUnreadableSignature},
      {"not a signature file", content(), test_support::base64_of("hello"), public_key(key_), kUnreadableSignature},
  };
  for (const auto& c : cases) {
    auto verdict = verify_minisign(c.data, c.signature, c.key);
    ASSERT_TRUE(std::holds_alternative<std::string>(verdict)) << c.what;
    EXPECT_EQ(std::get<std::string>(verdict), c.reason) << c.what;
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
  // The list rises strictly, and each neighbouring pair is compared both ways. Numeric parts count
  // as numbers, so beta.2 comes before beta.11 and 3.2.0-beta.1 before 3.10.0, and a pre-release
  // comes before its release.
  const char* const ordered[] = {"1.0.0-alpha",  "1.0.0-alpha.1", "1.0.0-alpha.beta", "1.0.0-beta",
                                 "1.0.0-beta.2", "1.0.0-beta.11", "1.0.0-rc.1",       "1.0.0",
                                 "3.1.0",        "3.1.1",         "3.2.0-beta.1",     "3.10.0"};
  for (size_t i = 0; i + 1 < std::size(ordered); ++i) {
    auto a = parse_semver(ordered[i]), b = parse_semver(ordered[i + 1]);
    ASSERT_TRUE(a && b) << ordered[i] << " " << ordered[i + 1];
    EXPECT_LT(compare_semver(*a, *b), 0) << ordered[i] << " < " << ordered[i + 1];
    EXPECT_GT(compare_semver(*b, *a), 0);
  }
  // Build metadata does not take part in the order, and a leading "v" is accepted.
  EXPECT_EQ(compare_semver(*parse_semver("3.1.0+build.7"), *parse_semver("v3.1.0")), 0);
  // Refused are missing or extra parts, leading zeros (also in a numeric pre-release part),
  // letters in the core version and empty identifiers.
  for (const char* bad : {"", "3.1", "3.1.0.1", "03.1.0", "3.1.0-", "3.1.0-01", "3.x.0", "3.1.0-a..b", "3.1.0+"}) {
    EXPECT_FALSE(parse_semver(bad)) << bad;
  }
}

}  // namespace
}  // namespace chronodeck::update

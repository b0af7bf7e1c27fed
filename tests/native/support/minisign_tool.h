#pragma once
// Debian's minisign program making keys and signatures for the update tests,
// so the verifier is checked against the format's own tool.
#include <sodium.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/reporting_child.h"

namespace chronodeck::test_support {

inline std::string read_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline std::string base64_of(const std::string& bytes) {
  std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.size() - 1);  // the terminating NUL
  return out;
}

// A key pair in `folder` (key.pub, key.key), made with no password.
struct MinisignKey {
  std::filesystem::path pub;
  std::filesystem::path secret;

  static MinisignKey make(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    MinisignKey k{folder / "key.pub", folder / "key.key"};
    run_program({"minisign", "-G", "-W", "-p", k.pub.string(), "-s", k.secret.string()});
    return k;
  }
  // As the build setting holds it.
  std::string setting() const { return base64_of(read_file(pub)); }

  // The signature file of `file`, as base64 (as the update endpoint sends it).
  // `legacy` signs the file itself instead of its digest.
  std::string sign(const std::filesystem::path& file, bool legacy = false, const char* comment = "test") const {
    const auto sig = file.string() + ".minisig";
    std::vector<std::string> args{"minisign", "-S", "-s", secret.string(), "-m", file.string(),
                                  "-x",       sig,  "-t", comment};
    if (legacy) args.push_back("-l");
    if (run_program(args) != 0) return {};
    return base64_of(read_file(sig));
  }
};

}  // namespace chronodeck::test_support

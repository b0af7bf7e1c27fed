#pragma once
// Values fixed when the program is built (see cmake/BuildSettings.cmake).
namespace chronodeck::config {
extern const char* const kVersion;        // the project version in CMakeLists.txt, e.g. "3.1.0"
extern const char* const kBrixUrl;        // server base URL without a trailing slash
extern const char* const kChannel;        // "stable" or "beta"
extern const char* const kUpdaterPubkey;  // base64 of the minisign public-key file
extern const bool kReleaseBuild;          // built with CHRONODECK_RELEASE
}  // namespace chronodeck::config

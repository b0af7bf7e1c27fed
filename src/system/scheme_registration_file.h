#pragma once
// The registry file that ties the `chronodeck` URL scheme to a program for the
// whole machine on Windows, where the system's registry editor imports it.
// Kept as the exact text so that every build writes the same registration.
#include <string>
#include <string_view>

namespace chronodeck::system {

// Every backslash doubled, then every quotation mark preceded by a backslash.
std::string escape_registry_path(std::string_view program_path);

// The eleven CR LF-ended lines for `program_path` (UTF-8).
std::string scheme_registration_text(std::string_view program_path);

// The file's bytes: the byte-order mark FF FE, then the text as UTF-16
// little-endian (surrogate pairs beyond the Basic Multilingual Plane; an
// ill-formed UTF-8 sequence becomes U+FFFD).
std::string scheme_registration_file(std::string_view program_path);

}  // namespace chronodeck::system

#pragma once
// The user's known folders, joined with the application identifier: for the
// backends, which hand them to the portable code through `Host` and `System`
// (start-up needs the log folder before any host exists).
#include <filesystem>
#include <optional>
#include <string_view>

namespace chronodeck::platform {

// Nothing when the system cannot give the folder.
std::optional<std::filesystem::path> local_data_dir(std::string_view identifier);
std::optional<std::filesystem::path> roaming_data_dir(std::string_view identifier);

}  // namespace chronodeck::platform

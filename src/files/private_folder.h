#pragma once
// A folder that only this program writes in, inside its own data folder (the
// page's storage): what is written there must stay the user's alone and stay
// where the program put it.
#include <filesystem>
#include <optional>
#include <string>

namespace chronodeck::files {

// Makes `folder` user-only when it is missing (and its missing parents with
// it). One that exists must be a real folder of this user's, and is closed to
// user-only when it is open to others; a symbolic link is refused whatever it
// points at, so nothing is ever written where a planted link leads. An error
// text when the folder cannot be used.
std::optional<std::string> make_private_folder(const std::filesystem::path& folder);

}  // namespace chronodeck::files

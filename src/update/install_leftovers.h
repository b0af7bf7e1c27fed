#pragma once
// The new program files an install leaves beside the program when it is
// killed between making the file and renaming it over the program: up to a
// package's size each, and nothing else would ever remove them.
#include <filesystem>

namespace chronodeck::update {

// Removes the regular files beside `program` that are named as an install
// names its new file (files::replace_file: ".<program name>.new-" and the six
// letters or digits mkstemp fills in) and that this user owns. A link, a
// folder or another user's file of that name stays, and so does anything
// whose removal fails: an install does not depend on it.
void remove_install_leftovers(const std::filesystem::path& program);

}  // namespace chronodeck::update

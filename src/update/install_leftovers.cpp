/*
 * Clears away half-finished program files beside the installed program. The folder is opened once,
 * and listing, checking and removing all go through that descriptor. A name has to match the
 * prefix that files::replace_file uses before the file's type and owner are looked at.
 * Updater::install calls this under its lock and before it makes its own new file, which would
 * otherwise match too.
 */
#include "update/install_leftovers.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "base/ascii.h"
#include "base/unique_fd.h"
#include "files/replace_file.h"

namespace chronodeck::update {
namespace {

// The names in the folder, read through its descriptor so that what is
// removed later lies in the very folder that was read.
std::vector<std::string> names_in(int folder) {
  std::vector<std::string> names;
  // closedir also closes the descriptor given to fdopendir, so a duplicate is handed over and the
  // caller's `folder` stays usable for the removals.
  const int listing_fd = ::dup(folder);
  if (listing_fd < 0) return names;
  DIR* listing = ::fdopendir(listing_fd);
  if (!listing) {
    ::close(listing_fd);
    return names;
  }
  while (const dirent* entry = ::readdir(listing)) names.emplace_back(entry->d_name);
  ::closedir(listing);
  return names;
}

bool is_leftover_name(std::string_view name, const std::string& prefix) {
  if (name.size() != prefix.size() + files::kReplacementUniqueLength || !name.starts_with(prefix)) return false;
  const auto suffix = name.substr(prefix.size());
  return std::all_of(suffix.begin(), suffix.end(), [](char c) { return base::is_ascii_alnum(c); });
}

}  // namespace

void remove_install_leftovers(const std::filesystem::path& program) {
  const auto folder_path = program.has_parent_path() ? program.parent_path() : std::filesystem::path(".");
  const base::UniqueFd folder(::open(folder_path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder) return;
  if (program.filename().empty()) return;
  const std::string prefix = files::replacement_name_prefix(program);
  for (const auto& name : names_in(folder.get())) {
    if (!is_leftover_name(name, prefix)) continue;
    struct stat st {};
    // Without AT_SYMLINK_NOFOLLOW a link would be judged by its target and could pass as a regular
    // file.
    if (::fstatat(folder.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) continue;
    ::unlinkat(folder.get(), name.c_str(), 0);
  }
}

}  // namespace chronodeck::update

#include "update/updater.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <mutex>

#include "base/os_error.h"
#include "brix_http/curl_support.h"
#include "brix_http/request_headers.h"
#include "files/replace_file.h"
#include "log/log.h"
#include "update/install_leftovers.h"
#include "update/minisign.h"
#include "update/release_binding.h"
#include "update/semver.h"

namespace chronodeck::update {
namespace {

constexpr const char* kTarget = "chronodeck::updater";

struct Fetched {
  explicit Fetched(std::size_t limit) : body(limit) {}
  long status = 0;
  BoundedBuffer body;
  bool too_big = false;
  CURL* easy = nullptr;
  base::StopFlag stop;
};

// The body takes the announced size at once, or grows by doubling up to the
// limit when none is announced: never a second copy of a large package in
// flight, and never a block larger than the limit. A length announced past the
// limit is refused before any byte is kept.
bool make_room(Fetched& f, std::size_t more) {
  if (f.body.size() > 0) return true;
  curl_off_t announced = -1;
  if (curl_easy_getinfo(f.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced) != CURLE_OK || announced <= 0) {
    return true;
  }
  if (static_cast<std::uint64_t>(announced) > f.body.limit()) return false;
  return f.body.reserve(std::max(more, static_cast<std::size_t>(announced)));
}

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto* f = static_cast<Fetched*>(user);
  const std::size_t n = size * count;
  if (!make_room(*f, n) || !f->body.append({data, n})) {
    f->too_big = true;
    return 0;
  }
  return n;
}

int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return base::stop_requested(static_cast<Fetched*>(user)->stop) ? 1 : 0;
}

struct FetchLimits {
  std::chrono::milliseconds whole{0};  // 0: no limit on the whole transfer
  std::chrono::milliseconds connect{15'000};
  std::size_t max_bytes = 1 << 20;
};

// One GET over https only; redirects are not followed (they could lead the
// token elsewhere).
std::variant<Fetched, std::string> fetch_https(const std::string& url, const TextMap& headers,
                                               const FetchLimits& limits, const std::string& ca_file,
                                               const base::StopFlag& stop = {}) {
  if (url_origin(url).rfind("https://", 0) != 0) return std::string("update addresses must use https: ") + url;
  if (auto bad = brix_http::check_headers(headers)) return *bad;
  auto easy = brix_http::make_curl_easy();
  if (!easy) return std::string(curl_easy_strerror(CURLE_FAILED_INIT));
  CURL* h = easy.get();
  char error_buffer[CURL_ERROR_SIZE] = {0};
  Fetched fetched(limits.max_bytes);
  fetched.easy = h;
  fetched.stop = stop;
  auto header_list = brix_http::to_curl_header_list(brix_http::curl_header_lines(headers, {}));
  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error_buffer);
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, header_list.get());
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &fetched);
  curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.max_bytes));
  curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, on_progress);
  curl_easy_setopt(h, CURLOPT_XFERINFODATA, &fetched);
  curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits.connect.count()));
  if (limits.whole.count() > 0) curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(limits.whole.count()));
  // A stalled download ends after 30 s without a byte.
  curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, 30L);
  // The test CA replaces the system's store: a test server is trusted only through it.
  if (!ca_file.empty()) curl_easy_setopt(h, CURLOPT_CAINFO, ca_file.c_str());
  const CURLcode rc = curl_easy_perform(h);
  if (base::stop_requested(stop)) return std::string(kUpdateCancelled);
  if (fetched.too_big || rc == CURLE_FILESIZE_EXCEEDED) return std::string(kPackageTooLarge);
  if (rc != CURLE_OK) return brix_http::curl_failure_text(rc, error_buffer);
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &fetched.status);
  fetched.easy = nullptr;
  return fetched;
}

std::string replace_all(std::string text, const std::string& what, const std::string& with) {
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size())) {
    text.replace(at, what.size(), with);
  }
  return text;
}

}  // namespace

std::string endpoint_url(const UpdaterConfig& config) {
  std::string url = replace_all(config.endpoint_template, "{{target}}", config.target);
  url = replace_all(url, "{{arch}}", config.arch);
  return replace_all(url, "{{current_version}}", config.current_version);
}

std::string release_target(const UpdaterConfig& config) { return config.target + "-" + config.arch; }

std::chrono::milliseconds download_deadline(const UpdaterConfig& config) {
  const auto rate = std::max<std::uint64_t>(1, config.slowest_bytes_per_second);
  return std::chrono::milliseconds(std::max<std::uint64_t>(1, config.max_package_bytes * 1000ull / rate));
}

std::variant<std::optional<UpdateOffer>, std::string> Updater::check(const TextMap& headers,
                                                                     std::chrono::milliseconds time_limit) const {
  // The transfer takes a limit of zero as none at all.
  if (time_limit.count() <= 0) return std::string(kNoCheckLimit);
  auto running = parse_semver(config_.current_version);
  if (!running) return std::string("the running version is not a semantic version");
  FetchLimits limits;
  limits.whole = limits.connect = time_limit;
  auto fetched = fetch_https(endpoint_url(config_), headers, limits, config_.ca_file);
  if (auto* err = std::get_if<std::string>(&fetched)) return *err;
  const auto& answer = std::get<Fetched>(fetched);
  if (answer.status == 204) return std::optional<UpdateOffer>();
  if (answer.status < 200 || answer.status > 299) {
    return "the update server answered with status " + std::to_string(answer.status);
  }
  auto offer = parse_update_offer(answer.body.view());
  if (auto* err = std::get_if<std::string>(&offer)) return *err;
  auto& made = std::get<UpdateOffer>(offer);
  auto offered = parse_semver(made.version);
  if (!offered) return "the offered version is not a semantic version: " + made.version;
  if (compare_semver(*offered, *running) <= 0) return std::optional<UpdateOffer>();
  if (url_origin(made.url).rfind("https://", 0) != 0) return "update addresses must use https: " + made.url;
  return std::optional<UpdateOffer>(std::move(made));
}

std::variant<VerifiedPackage, std::string> Updater::download(const UpdateOffer& offer, const TextMap& check_headers,
                                                             const base::StopFlag& stop) const {
  auto key = parse_public_key_setting(config_.public_key);
  if (auto* err = std::get_if<std::string>(&key)) return *err;
  // Nothing is fetched for a package that could never be accepted.
  if (offer.signature.empty()) return std::string(kNoSignature);
  const bool same_origin = url_origin(offer.url) == url_origin(endpoint_url(config_));
  FetchLimits limits;
  limits.max_bytes = config_.max_package_bytes;
  limits.whole = download_deadline(config_);
  auto fetched = fetch_https(offer.url, same_origin ? check_headers : TextMap{}, limits, config_.ca_file, stop);
  if (auto* err = std::get_if<std::string>(&fetched)) return *err;
  auto& answer = std::get<Fetched>(fetched);
  if (answer.status < 200 || answer.status > 299) {
    return "the update package could not be downloaded: status " + std::to_string(answer.status);
  }
  // What the package took in memory, for the download benchmark and for a
  // report of a program that ran short of it.
  log::info(kTarget, "update package received: " + std::to_string(answer.body.size()) + " bytes, held in " +
                         std::to_string(answer.body.capacity()) + " bytes");
  auto verified = verify_minisign(answer.body.view(), offer.signature, std::get<MinisignPublicKey>(key));
  if (auto* bad = std::get_if<std::string>(&verified)) return *bad;
  if (auto unbound = check_release_binding(std::get<SignedComment>(verified).text, offer.version,
                                           config_.current_version, release_target(config_))) {
    return *unbound;
  }
  return VerifiedPackage{std::move(answer.body)};
}

std::optional<std::string> Updater::install(const VerifiedPackage& package) const {
  // Two windows may install at once: neither may take the other's new file
  // for a leftover.
  static std::mutex installing;
  std::lock_guard lock(installing);
  remove_install_leftovers(config_.executable);
  // The new program file gets the rights of the one it replaces.
  struct stat st {};
  if (::stat(config_.executable.c_str(), &st) != 0) return base::os_error_text(errno);
  return files::replace_file(config_.executable, package.bytes.view(), st.st_mode & 07777);
}

}  // namespace chronodeck::update

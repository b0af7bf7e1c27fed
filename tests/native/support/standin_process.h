#pragma once
// The project's brix stand-in (tools/brix-standin) as a child process on free
// ports, http and https, for tests that need a real server. `started()` is
// false when Node.js is missing or the server did not come up. `options` are
// more of the server's command-line options (e.g. "--demo").
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/json.h"
#include "brix_http/http_exchange.h"

namespace chronodeck::test_support {

class StandinProcess {
 public:
  explicit StandinProcess(const std::vector<std::string>& options = {}) {
    if (std::system("command -v node >/dev/null 2>&1") != 0) return;
    // Everything the child needs is made before the fork: it only calls exec.
    const auto root = std::filesystem::path(__FILE__).parent_path().parent_path().parent_path().parent_path();
    std::vector<std::string> args = {
        "node", (root / "tools/brix-standin/server.mjs").string(), "--port", "0", "--https-port", "0"};
    args.insert(args.end(), options.begin(), options.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int out[2];
    if (::pipe(out) != 0) return;
    pid_ = ::fork();
    if (pid_ < 0) return;
    if (pid_ == 0) {
      ::dup2(out[1], 1);
      ::close(out[0]);
      ::close(out[1]);
      ::execvp("node", argv.data());
      ::_exit(127);
    }
    ::close(out[1]);
    FILE* stdout_of_server = ::fdopen(out[0], "r");
    char line[4096] = {};
    const bool got_line = std::fgets(line, sizeof line, stdout_of_server) != nullptr;
    std::fclose(stdout_of_server);
    if (!got_line) return;
    const Json started = Json::parse(line, nullptr, false);
    if (!started.is_object()) return;
    http_ = started.value("http", "");
    https_ = started.value("https", "");
    ca_file_ = started.value("caFile", "");
  }
  ~StandinProcess() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  StandinProcess(const StandinProcess&) = delete;
  StandinProcess& operator=(const StandinProcess&) = delete;

  bool started() const { return !http_.empty(); }
  const std::string& http() const { return http_; }
  const std::string& https() const { return https_; }
  const std::string& ca_file() const { return ca_file_; }

  // A control or API call over plain http; the answer's JSON (null when none).
  Json call(const std::string& method, const std::string& path, const Json& body = nullptr) const {
    brix_http::HttpRequestArgs args{method, http_ + path, {}, std::nullopt};
    if (!body.is_null()) {
      args.headers.emplace_back("Content-Type", "application/json");
      args.body = body.dump();
    }
    auto result = brix_http::perform_http_request(args);
    if (!std::holds_alternative<brix_http::HttpResponse>(result)) return nullptr;
    return Json::parse(std::get<brix_http::HttpResponse>(result).body, nullptr, false);
  }

 private:
  pid_t pid_ = -1;
  std::string http_;
  std::string https_;
  std::string ca_file_;
};

}  // namespace chronodeck::test_support

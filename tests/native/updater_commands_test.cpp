// The update facility's page commands against the brix stand-in: a package is
// held only until it is installed (or fails to be), and closing a handle stops
// its running update with nothing installed.
#include "update/updater_commands.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>
#include <limits>

#include "config/app_config.h"
#include "framework/framework_commands.h"
#include "support/command_answer.h"
#include "support/fake_host.h"
#include "support/minisign_tool.h"
#include "support/standin_process.h"
#include "support/temp_dir.h"
#include "support/test_system.h"
#include "support/wait_until.h"

namespace chronodeck::update {
namespace {

namespace fs = std::filesystem;
using test_support::Answer;
using test_support::MinisignKey;
using test_support::TempDir;

constexpr const char* kPath = "/api/ext/v1/app/update/{{target}}/{{arch}}/{{current_version}}";

class UpdaterCommandsTest : public ::testing::Test {
 protected:
  UpdaterCommandsTest() : key_(MinisignKey::make(dir_.path / "key")) {}

  void SetUp() override {
    if (!standin_.started()) GTEST_SKIP() << "the stand-in did not start (is Node.js installed?)";
    program_ = dir_.path / "bin" / "chronodeck";
    fs::create_directories(program_.parent_path());
    std::ofstream(program_) << "old program";
    ::chmod(program_.c_str(), 0750);
    use_endpoint(kPath);
  }

  // The facility, asking the update endpoint at `path` on the stand-in.
  void use_endpoint(const std::string& path) {
    facility_ = std::make_unique<UpdaterCommands>(UpdaterConfig{standin_.https() + path, "3.1.0", "linux", "x86_64",
                                                                key_.setting(), standin_.ca_file(), program_});
    facility_->add_to(commands_);
  }

  // Starts a command; its answer arrives as the main thread is played.
  std::shared_ptr<Answer> start(const std::string& name, const Json& args) {
    auto answer = std::make_shared<Answer>();
    commands_.invoke("update", name, args, [answer](const CommandOutcome& o) { answer->take(o); });
    return answer;
  }
  Answer call(const std::string& name, const Json& args) {
    auto answer = start(name, args);
    EXPECT_TRUE(host_.drain_until([&] { return answer->done; }, std::chrono::seconds(20))) << name;
    return *answer;
  }
  // Offers a release of `bytes` (or of whatever lies at `package_url`) and checks for it: the handle's id.
  std::uint32_t offered(const std::string& bytes, const std::string& package_url = {}) {
    const auto file = dir_.path / "package";
    std::ofstream(file, std::ios::binary) << bytes;
    Json release{{"version", "3.2.0"},
                 {"package", test_support::base64_of(bytes)},
                 {"signature", key_.sign(file, false, "version:3.2.0\ttarget:linux-x86_64")}};
    if (!package_url.empty()) release["packageUrl"] = package_url;
    standin_.call("POST", "/__standin/update", release);
    const Json tokens = standin_.call("POST", "/__standin/tokens", Json::object());
    const Answer check = call(
        "plugin:updater|check",
        {{"headers", Json::array({Json::array({"Authorization", "Bearer " + tokens.value("access_token", "")})})}});
    EXPECT_TRUE(check.ok && check.value.is_object()) << check.value.dump();
    return check.value.value("rid", 0u);
  }

  test_support::StandinProcess standin_;
  TempDir dir_;
  MinisignKey key_;
  fs::path program_;
  test_support::FakeHost host_;
  config::AppContext context_ = config::build_app_context();
  framework::FrameworkCommands commands_{host_, context_};
  std::unique_ptr<UpdaterCommands> facility_;
};

TEST_F(UpdaterCommandsTest, APackageIsHeldOnlyUntilItsInstallEndsEitherWay) {
  const std::uint32_t rid = offered("new program");
  ASSERT_TRUE(call("plugin:updater|download", {{"rid", rid}}).ok);
  ASSERT_TRUE(call("plugin:updater|install", {{"rid", rid}}).ok);
  EXPECT_EQ(test_support::read_file(program_), "new program");
  const Answer again = call("plugin:updater|install", {{"rid", rid}});
  EXPECT_FALSE(again.ok);
  EXPECT_EQ(again.value, "the update has not been downloaded");

  // A failed install lets go of the package as well.
  fs::remove_all(program_.parent_path());
  ASSERT_TRUE(call("plugin:updater|download", {{"rid", rid}}).ok);
  const Answer failed = call("plugin:updater|install", {{"rid", rid}});
  EXPECT_FALSE(failed.ok);
  EXPECT_NE(failed.value.get<std::string>().find("(os error 2)"), std::string::npos) << failed.value.dump();
  EXPECT_EQ(call("plugin:updater|install", {{"rid", rid}}).value, "the update has not been downloaded");
}

TEST_F(UpdaterCommandsTest, ClosingTheHandleStopsARunningUpdate) {
  // One byte every 700 ms: it would take 28 s, far below the stall rule.
  Json chunks = Json::array();
  for (int i = 0; i < 40; ++i) chunks.push_back({{"text", "x"}, {"delayMs", 700}});
  const Json stream = standin_.call(
      "POST", "/__standin/raw-stream",
      Json{{"chunks", chunks}, {"headers", {{"Content-Type", "application/octet-stream"}}}, {"end", "close"}});
  const std::string path = stream.value("path", "");
  const std::uint32_t rid = offered("new program", path);

  const auto started = std::chrono::steady_clock::now();
  auto running = start("plugin:updater|download_and_install", {{"rid", rid}});
  ASSERT_TRUE(
      test_support::wait_until([&] { return !standin_.call("GET", "/__standin/requests?path=" + path).empty(); }));
  const Answer closed = call("plugin:resources|close", {{"rid", rid}});
  EXPECT_TRUE(closed.ok) << closed.value.dump();
  ASSERT_TRUE(host_.drain_until([&] { return running->done; }));
  EXPECT_FALSE(running->ok);
  EXPECT_EQ(running->value, "the update was cancelled");
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
  EXPECT_EQ(test_support::read_file(program_), "old program");
  // The handle is gone.
  EXPECT_EQ(call("plugin:updater|download", {{"rid", rid}}).value, "unknown update handle");
}

// The check's time limit comes from the page: what is no limit, or none that
// the transfer can hold, is refused before anything is asked, and a fraction
// of a millisecond is a limit still, never none at all.
TEST_F(UpdaterCommandsTest, ACheckTakesOnlyATimeLimitItCanKeep) {
  use_endpoint("/raw/silent?t={{target}}");
  const std::string refused = "invalid args `timeout` for command `plugin:updater|check`: ";
  const std::string expected = ", expected a number of milliseconds above 0 and at most 2147483647";
  const struct {
    Json timeout;
    std::string refusal;  // none: the check runs and only its limit ends it
  } cases[] = {
      {1e300, refused + "invalid value: floating point `1e+300`" + expected},
      {std::numeric_limits<double>::quiet_NaN(), refused + "invalid value: floating point `NaN`" + expected},
      {std::numeric_limits<double>::infinity(), refused + "invalid value: floating point `inf`" + expected},
      {0, refused + "invalid value: integer `0`" + expected},
      {-1, refused + "invalid value: integer `-1`" + expected},
      {-0.5, refused + "invalid value: floating point `-0.5`" + expected},
      {2147483648.0, refused + "invalid value: floating point `2147483648.0`" + expected},
      {"15000", refused + "invalid type: string \"15000\"" + expected},
      // The silent endpoint answers nothing: only the limit ends these.
      {0.5, ""},
      {1500, ""},
  };
  auto asked = [&] { return standin_.call("GET", "/__standin/requests?path=/raw/silent").size(); };
  for (const auto& c : cases) {
    const auto asked_before = asked();
    const Answer answer = call("plugin:updater|check", {{"timeout", c.timeout}});
    ASSERT_TRUE(answer.done) << c.timeout.dump();
    EXPECT_FALSE(answer.ok) << c.timeout.dump();
    const std::string text = answer.value.is_string() ? answer.value.get<std::string>() : answer.value.dump();
    if (!c.refusal.empty()) {
      EXPECT_EQ(text, c.refusal) << c.timeout.dump();
      EXPECT_EQ(asked(), asked_before) << c.timeout.dump();
    } else {
      // A limit of a millisecond may already end the handshake ("SSL connection timeout").
      EXPECT_TRUE(text.find("timed out") != std::string::npos || text.find("timeout") != std::string::npos)
          << c.timeout.dump() << ": " << text;
    }
  }
}

// Every call of an automated run goes to the server it was given, the update
// check too; only the update tests' own server setting comes before it.
TEST(UpdaterSettings, AnAutomatedRunChecksWithTheServerItWasGiven) {
  const auto context = config::build_app_context();
  const std::string path = "/api/ext/v1/app/update/linux/";
  ::unsetenv("CHRONODECK_TEST_UPDATE_SERVER");
  EXPECT_EQ(updater_config_for(context, test_support::test_system()).endpoint_template, context.updater.endpoints[0]);
  const auto given = updater_config_for(context, test_support::test_system(), "https://127.0.0.1:4443/");
  EXPECT_EQ(endpoint_url(given).rfind("https://127.0.0.1:4443" + path, 0), 0u) << endpoint_url(given);
  ::setenv("CHRONODECK_TEST_UPDATE_SERVER", "https://127.0.0.1:5443", 1);
  const auto named = updater_config_for(context, test_support::test_system(), "https://127.0.0.1:4443");
  ::unsetenv("CHRONODECK_TEST_UPDATE_SERVER");
  EXPECT_EQ(endpoint_url(named).rfind("https://127.0.0.1:5443" + path, 0), 0u) << endpoint_url(named);
}

}  // namespace
}  // namespace chronodeck::update

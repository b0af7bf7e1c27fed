// The way from the stream readers to the page under a flood: bounded, merging,
// and never losing a stream's final message.
#include "brix_http/live_event_outlet.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "support/fake_host.h"
#include "support/wait_until.h"

namespace chronodeck::brix_http {
namespace {

using namespace std::chrono_literals;
using test_support::wait_until;

LiveEventMessage event_message(std::uint32_t id, const std::string& name, const std::string& data) {
  LiveEventMessage m;
  m.id = id;
  m.event = name;
  m.data = data;
  return m;
}

LiveEventMessage final_of(std::uint32_t id) {
  LiveEventMessage m;
  m.id = id;
  m.closed = true;
  return m;
}

TEST(LiveEventOutlet, AReaderWaitsWhileTheQueueIsFullAndEverythingArrivesInOrder) {
  test_support::FakeHost host;
  auto outlet = std::make_shared<LiveEventOutlet>(host);
  constexpr int kEvents = 2'000;
  std::atomic<int> sent = 0;
  // A new name each time: nothing merges, so only waiting keeps the queue bounded.
  std::thread reader([&] {
    for (int i = 0; i < kEvents; ++i) {
      outlet->send(event_message(1, "e" + std::to_string(i), std::to_string(i)));
      ++sent;
    }
    outlet->send(final_of(1));
  });
  ASSERT_TRUE(wait_until([&] { return outlet->queued() == LiveEventOutlet::kMaxQueued; }));
  // Nothing tells that the reader is blocked inside send(): a reader that did
  // not wait would run far past the bound in this time.
  constexpr auto kTimeToRunPastTheBound = 100ms;
  std::this_thread::sleep_for(kTimeToRunPastTheBound);
  EXPECT_EQ(outlet->queued(), LiveEventOutlet::kMaxQueued);
  EXPECT_LT(sent.load(), kEvents) << "the reader never waited";

  // The main thread turns its loop: the reader goes on as room is made.
  EXPECT_TRUE(wait_until([&] {
    host.drain();
    return host.emitted_payloads("brix-sse").size() == kEvents + 1;
  }));
  reader.join();
  const auto emitted = host.emitted_payloads("brix-sse");
  for (int i = 0; i < kEvents; ++i) ASSERT_EQ(emitted[i]["data"], std::to_string(i)) << i;
  EXPECT_EQ(emitted.back()["closed"], true);
}

TEST(LiveEventOutlet, AWaitingEventOfTheSameNameTakesTheLatestButReadyAndTheFinalMessageStay) {
  test_support::FakeHost host;
  auto outlet = std::make_shared<LiveEventOutlet>(host);
  outlet->send(event_message(1, "ready", "{}"));
  outlet->send(event_message(1, "ready", "{}"));
  for (int i = 0; i < 100'000; ++i) {
    outlet->send(event_message(1, "timer", std::to_string(i)));
    outlet->send(event_message(1, "worklogs.changed", "{}"));
  }
  outlet->send(event_message(2, "worklogs.changed", "{}"));
  outlet->send(final_of(2));
  outlet->send(final_of(2));
  host.drain();
  std::vector<std::string> seen;
  for (const auto& m : host.emitted_payloads("brix-sse")) {
    seen.push_back(std::to_string(m["id"].get<int>()) + ":" +
                   (m["closed"] == true ? std::string("closed")
                                        : m["event"].get<std::string>() + "=" + m["data"].get<std::string>()));
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"1:ready={}", "1:ready={}", "1:timer=99999", "1:worklogs.changed={}",
                                            "2:worklogs.changed={}", "2:closed", "2:closed"}));
}

TEST(LiveEventOutlet, AWaitingReaderLeavesWhenStoppedAndItsFinalMessageStillGetsThrough) {
  test_support::FakeHost host;
  auto outlet = std::make_shared<LiveEventOutlet>(host);
  auto stop = base::make_stop_flag();
  std::atomic<bool> done = false;
  std::thread reader([&] {
    for (int i = 0; !base::stop_requested(stop); ++i)
      outlet->send(event_message(1, "e" + std::to_string(i), "x"), stop);
    outlet->send(final_of(1), stop);
    done = true;
  });
  ASSERT_TRUE(wait_until([&] { return outlet->queued() == LiveEventOutlet::kMaxQueued; }));
  base::request_stop(stop);
  EXPECT_TRUE(wait_until([&] { return done.load(); }));
  reader.join();
  EXPECT_EQ(outlet->queued(), LiveEventOutlet::kMaxQueued + 1);
  host.drain();
  EXPECT_EQ(host.emitted_payloads("brix-sse").back()["closed"], true);
}

}  // namespace
}  // namespace chronodeck::brix_http

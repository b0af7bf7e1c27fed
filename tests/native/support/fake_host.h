/*
 * Code under test calls the platform interfaces here, and the calls that change or send something
 * leave their trace in public containers a test reads back. A window operation goes to that
 * window's own list and, through a journal pointer, to the host's shared one, so order can be
 * checked within a window or across windows. An emitted event is kept first and then passed to the
 * hub, whose callback stores what was delivered. Posted tasks wait in a mutex-guarded queue until
 * the test drains it, and timers wait for fire_timers(). The mutex covers only that queue, not the
 * recorded containers.
 */
#pragma once
// A desktop without a display for tests of the portable native code: windows
// record the operations done on them, events and opened addresses are kept,
// and work posted to the main thread runs when the test calls drain().
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/event_hub.h"
#include "platform/host.h"
#include "support/wait_until.h"

namespace chronodeck::test_support {

// Only visibility, on-top and click-through are remembered as state. Position, size and title
// calls are recorded in ops but do not change what the getters return, so a test checks them
// through ops.
class FakeWindow final : public platform::Window {
 public:
  // `journal`, when given, also receives every operation as "label op", shared by all windows of a host.
  explicit FakeWindow(std::string label, std::vector<std::string>* journal = nullptr)
      : label_(std::move(label)), journal_(journal) {}

  std::vector<std::string> ops;  // e.g. "show", "on_top:1", "pos_logical:580,0"
  // A test may set these flags directly to choose a starting state; that adds nothing to ops.
  bool visible = false;
  bool on_top = false;
  bool click_through = false;
  // Drives both current_display() and scale_factor(); while it is empty the scale is 1.0.
  std::optional<platform::Display> display;

  const std::string& label() const override { return label_; }
  // The comma runs record() first and then sets the flag. A second show() is recorded again, so
  // ops lists calls, not changes of state.
  void show() override { record("show"), visible = true; }
  void hide() override { record("hide"), visible = false; }
  void focus() override { record("focus"); }
  void unminimize() override { record("unminimize"); }
  void set_always_on_top(bool on) override { record(std::string("on_top:") + (on ? "1" : "0")), on_top = on; }
  void set_click_through(bool on) override {
    record(std::string("click_through:") + (on ? "1" : "0")), click_through = on;
  }
  void set_title(const std::string& t) override { record("title:" + t); }
  void set_position_logical(double x, double y) override { record("pos_logical:" + num(x) + "," + num(y)); }
  void set_position_physical(std::int32_t x, std::int32_t y) override {
    record("pos_physical:" + std::to_string(x) + "," + std::to_string(y));
  }
  void set_size_logical(double w, double h) override { record("size_logical:" + num(w) + "," + num(h)); }
  void set_size_physical(std::uint32_t w, std::uint32_t h) override {
    record("size_physical:" + std::to_string(w) + "," + std::to_string(h));
  }
  void start_dragging() override { record("drag"); }
  bool is_visible() const override { return visible; }
  bool is_focused() const override { return false; }
  bool is_always_on_top() const override { return on_top; }
  bool is_minimized() const override { return false; }
  bool is_maximized() const override { return false; }
  bool is_resizable() const override { return false; }
  bool is_decorated() const override { return false; }
  std::string title() const override { return label_; }
  double scale_factor() const override { return display ? display->scale : 1.0; }
  platform::PhysicalPoint outer_position() const override { return {}; }
  platform::PhysicalPoint inner_position() const override { return {}; }
  platform::PhysicalSize outer_size() const override { return {}; }
  platform::PhysicalSize inner_size() const override { return {}; }
  std::optional<platform::Display> current_display() const override { return display; }
  void make_passive_frame(int frame_px) override {
    // Also turns click_through on, without a separate "click_through:1" entry in ops.
    record("passive_frame:" + std::to_string(frame_px)), click_through = true;
  }

 private:
  // std::to_string writes six decimals, so 580 becomes "580.000000", is cut to "580." and ends as
  // "580", while 12.5 ends as "12.5". The decimal point stops the cut, which keeps the zeros of a
  // whole number such as 100.
  static std::string num(double v) {
    std::string s = std::to_string(v);
    s.erase(s.find_last_not_of('0') + 1);
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
  }
  void record(const std::string& op) {
    ops.push_back(op);
    if (journal_) journal_->push_back(label_ + " " + op);
  }
  std::string label_;
  // Not owned, may be null. In a FakeHost it points at window_ops, which is declared before
  // windows_ and so outlives the windows.
  std::vector<std::string>* journal_;
};

class FakeHost final : public platform::Host {
 public:
  struct Delivered {
    std::string label;
    std::string event;
    Json payload;
  };

  // The callback holds `this`, so the host must stay at one address; its mutex member already
  // rules out copying and moving.
  FakeHost()
      : hub_([this](const std::string& label, const std::string& event, const std::string& payload_json) {
          delivered.push_back({label, event, Json::parse(payload_json)});
        }) {}

  // Windows the test wants to exist.
  FakeWindow& add_window(const std::string& label) {
    // Each window has its own allocation, so the returned reference stays valid when the vector
    // grows. With a repeated label, window() finds the first one added.
    windows_.push_back(std::make_unique<FakeWindow>(label, &window_ops));
    return *windows_.back();
  }

  // Runs everything posted to the main thread so far (and what that posts).
  void drain() {
    for (;;) {
      std::function<void()> task;
      {
        // The lock ends before the task runs, because a task may call post_to_main(), which takes
        // the same non-recursive mutex. A task that keeps posting itself would keep drain() from
        // returning.
        std::lock_guard<std::mutex> lock(mutex_);
        if (posted_.empty()) return;
        task = std::move(posted_.front());
        posted_.pop_front();
      }
      task();
    }
  }
  // Plays the main thread: drains until `done` holds (true) or `limit` passes (false).
  bool drain_until(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    return wait_until(
        [&] {
          // Draining comes before the check, so `done` sees the effects of tasks that another
          // thread has just posted.
          drain();
          return done();
        },
        limit);
  }
  size_t posted_count() {
    std::lock_guard<std::mutex> lock(mutex_);
    return posted_.size();
  }

  std::vector<Json> emitted_payloads(const std::string& event) {
    std::vector<Json> out;
    for (const auto& e : emitted) {
      if (e.first == event) out.push_back(e.second);
    }
    return out;
  }

  std::vector<std::pair<std::string, Json>> emitted;  // native broadcasts, in order
  std::vector<std::string> window_ops;                // every window's operations across windows, "label op"
  std::vector<Delivered> delivered;                   // what reached listening windows
  std::vector<std::string> opened;
  std::optional<std::string> open_error;
  std::vector<std::pair<std::string, std::string>> warning_boxes;
  std::vector<int> exit_requests;
  bool exit_deliverable = true;
  // The known folders the commands see; the tests set them, never the environment.
  std::optional<std::filesystem::path> local_data;
  std::optional<std::filesystem::path> roaming_data;
  std::vector<platform::Display> display_list;
  std::vector<std::pair<platform::Display, platform::WorkArea>> work_areas;

  void post_to_main(std::function<void()> task) override {
    std::lock_guard<std::mutex> lock(mutex_);
    posted_.push_back(std::move(task));
  }
  // Runs on a real thread that nothing joins, so a test waits for the result, for example with
  // drain_until(), before the host goes away.
  void run_blocking(std::function<void()> work) override { std::thread(std::move(work)).detach(); }
  void emit(const std::string& event, const Json& payload) override {
    // Kept before the hub sees it, so `emitted` holds the event even when no window receives it.
    emitted.emplace_back(event, payload);
    hub_.emit_all(event, payload);
  }
  platform::EventHub& event_hub() override { return hub_; }
  platform::Window* window(std::string_view label) override {
    for (auto& w : windows_) {
      if (w->label() == label) return w.get();
    }
    return nullptr;
  }
  std::vector<platform::Window*> windows() override {
    std::vector<platform::Window*> out;
    for (auto& w : windows_) out.push_back(w.get());
    return out;
  }
  std::vector<platform::Display> displays() override { return display_list; }
  std::optional<platform::Display> primary_display() override {
    if (display_list.empty()) return std::nullopt;
    // The order of display_list matters: its first entry is the primary display.
    return display_list.front();
  }
  std::optional<platform::PhysicalPoint> cursor_position() override { return platform::PhysicalPoint{0, 0}; }
  platform::WorkArea monitor_work_area(std::int32_t, std::int32_t) override {
    // The point asked for is ignored; the first entry answers for every point, and an empty list
    // gives a zero area.
    return work_areas.empty() ? platform::WorkArea{0, 0, 0, 0} : work_areas.front().second;
  }
  platform::WorkArea primary_work_area() override {
    return work_areas.empty() ? platform::WorkArea{0, 0, 0, 0} : work_areas.front().second;
  }
  std::optional<std::string> open_with_default_handler(const std::string& uri) override {
    // The address is kept even when open_error is set to play a failure.
    opened.push_back(uri);
    return open_error;
  }
  void show_warning_box(const std::string& title, const std::string& message) override {
    warning_boxes.emplace_back(title, message);
  }
  std::optional<std::filesystem::path> local_data_dir() const override { return local_data; }
  std::optional<std::filesystem::path> roaming_data_dir() const override { return roaming_data; }
  bool request_exit(int code) override {
    // The code is kept whether or not exit_deliverable lets the request succeed.
    exit_requests.push_back(code);
    return exit_deliverable;
  }
  void run_after(std::chrono::milliseconds delay, std::function<void()> task) override {
    timers.emplace_back(delay, std::move(task));
  }
  // Runs the timers started so far, in order, as if their time had passed.
  void fire_timers() {
    // The list is moved out first, so a task that calls run_after() adds to a fresh list and waits
    // for the next fire_timers(). Order is that of starting, not of delay: a 500 ms timer started
    // before a 100 ms one runs first.
    auto due = std::move(timers);
    timers.clear();
    for (auto& [delay, task] : due) task();
  }
  std::optional<std::string> create_tray(platform::TraySpec spec) override {
    tray = std::move(spec);
    return tray_error;
  }

  std::vector<std::pair<std::chrono::milliseconds, std::function<void()>>> timers;
  std::optional<platform::TraySpec> tray;
  std::optional<std::string> tray_error;

 private:
  platform::EventHub hub_;
  std::vector<std::unique_ptr<FakeWindow>> windows_;
  std::mutex mutex_;
  std::deque<std::function<void()>> posted_;
};

}  // namespace chronodeck::test_support

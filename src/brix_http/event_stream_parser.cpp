/*
 * Turns received bytes into events in two stages: feed and finish cut lines, and take_line applies
 * each line to the pending event or hands that event to the hook. An unfinished line and the
 * pending name and data survive between calls. The state leaves `reading` once at most, and both
 * entry points then do nothing more.
 */
#include "brix_http/event_stream_parser.h"

#include "base/utf8_text.h"

namespace chronodeck::brix_http {

EventStreamParser::EventStreamParser(Hooks hooks, std::size_t max_line_bytes, std::size_t max_event_bytes)
    : hooks_(std::move(hooks)), max_line_bytes_(max_line_bytes), max_event_bytes_(max_event_bytes) {}

void EventStreamParser::fail(std::string text) {
  state_ = State::failed;
  error_ = std::move(text);
}

void EventStreamParser::fail_too_large(const std::string& words) {
  fail(std::string(kEventTooLargeKind) + ": " + words);
}

EventStreamParser::State EventStreamParser::feed(std::string_view bytes) {
  while (state_ == State::reading && !bytes.empty()) {
    const auto lf = bytes.find('\n');
    if (lf == std::string_view::npos) {
      // A CR that may yet turn out to precede the LF does not count.
      if (partial_line_.size() + bytes.size() > max_line_bytes_ + 1) {
        fail_too_large("event stream line longer than " + std::to_string(max_line_bytes_) + " bytes");
        break;
      }
      partial_line_.append(bytes);
      break;
    }
    std::string_view line;
    if (partial_line_.empty()) {
      line = bytes.substr(0, lf);
    } else {
      partial_line_.append(bytes.substr(0, lf));
      line = partial_line_;
    }
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    bytes.remove_prefix(lf + 1);
    // The copy lets partial_line_ be emptied before the line is handled.
    std::string owned_line(line);  // `line` may point into partial_line_
    partial_line_.clear();
    take_line(owned_line);
  }
  return state_;
}

EventStreamParser::State EventStreamParser::finish() {
  // With no LF after it, a closing CR stays part of this last line.
  if (state_ == State::reading && !partial_line_.empty()) {
    std::string last = std::move(partial_line_);
    partial_line_.clear();
    take_line(last);
  }
  return state_;
}

void EventStreamParser::take_line(std::string_view line) {
  if (hooks_.stop_requested && hooks_.stop_requested()) {
    state_ = State::stopped;
    return;
  }
  // The check in feed covers only a line still waiting for its LF, and lets it run one byte over;
  // a line completed by the received bytes is first measured here.
  if (line.size() > max_line_bytes_) {
    fail_too_large("event stream line longer than " + std::to_string(max_line_bytes_) + " bytes");
    return;
  }
  if (!base::is_valid_utf8(line)) {
    fail(kInvalidUtf8Text);
    return;
  }

  if (line.empty()) {
    // Counts lines, not bytes: a single bare "data:" line still yields an event, with empty data.
    if (!pending_data_.empty()) {
      StreamEvent ev;
      ev.event = pending_name_ ? *pending_name_ : "message";
      for (std::size_t i = 0; i < pending_data_.size(); ++i) {
        if (i > 0) ev.data.push_back('\n');
        ev.data.append(pending_data_[i]);
      }
      if (hooks_.on_event) hooks_.on_event(std::move(ev));
    }
    // Runs without data lines too, so a name never carries over to the next event.
    pending_name_.reset();
    pending_data_.clear();
    pending_data_bytes_ = 0;
    return;
  }
  if (line.size() <= 4) return;

  if (line.size() >= 6 && line.substr(0, 6) == "event:") {
    pending_name_ = std::string(base::trim_start_unicode_white_space(line.substr(6)));
    return;
  }
  if (line.substr(0, 5) == "data:") {
    std::string_view value = line.substr(5);
    if (!value.empty() && value.front() == ' ') value.remove_prefix(1);
    // The joining line feeds count towards the event's size too.
    const std::size_t grown = pending_data_bytes_ + value.size() + (pending_data_.empty() ? 0 : 1);
    // Tested before storing, so the pending data stays within the bound. Lines "ab" and "cd" count
    // 2 and then 5, the length of the joined text.
    if (grown > max_event_bytes_) {
      fail_too_large("event stream event longer than " + std::to_string(max_event_bytes_) + " bytes");
      return;
    }
    pending_data_bytes_ = grown;
    pending_data_.emplace_back(value);
  }
}

}  // namespace chronodeck::brix_http

/*
 * Reads one event stream with a blocking libcurl transfer and turns its outcome into a closing
 * message. The callbacks run inside curl_easy_perform on the reader's thread and share one
 * ReaderRun: header lines fill the head, body bytes go to the parser, which hands events to the
 * outlet, and the progress callback ends the transfer on a stop request or a long silence. Once
 * the transfer returns, the notes left in ReaderRun decide what the closing message says.
 */
#include "brix_http/live_event_reader.h"

#include <optional>
#include <system_error>
#include <thread>

#include "base/utf8_text.h"
#include "brix_http/curl_support.h"
#include "brix_http/event_stream_parser.h"
#include "brix_http/http_exchange.h"
#include "brix_http/request_headers.h"
#include "brix_http/response_head.h"

namespace chronodeck::brix_http {
namespace {

using Clock = std::chrono::steady_clock;

// The parser's hooks capture this object's address, so it must stay where it was built; the stream
// is held by reference and must outlive it.
struct ReaderRun {
  ReaderRun(const LiveEventStream& s, std::chrono::milliseconds read_limit)
      : stream(s),
        read_timeout(read_limit),
        last_data(Clock::now()),
        parser(EventStreamParser::Hooks{[this] { return base::stop_requested(stream.stop); },
                                        [this](StreamEvent ev) {
                                          LiveEventMessage m;
                                          m.id = stream.id;
                                          m.event = std::move(ev.event);
                                          m.data = std::move(ev.data);
                                          // Passing the stop flag along lets a stop request end a
                                          // wait for room in the outlet.
                                          stream.outlet->send(m, stream.stop);
                                        }}) {}

  const LiveEventStream& stream;
  std::chrono::milliseconds read_timeout;
  Clock::time_point last_data;
  ResponseHead head;
  EventStreamParser parser;
  std::string error_body;
  bool error_body_unreadable = false;
  bool stopped = false;
  bool read_timed_out = false;
  std::optional<std::string> internal_error;
};

std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
  auto* run = static_cast<ReaderRun*>(user);
  run->last_data = Clock::now();
  run->head.take_line(std::string_view(data, size * count));
  return size * count;
}

// An exception must not pass through libcurl's C frames, so it is noted here and turned into a
// short count, which makes libcurl end the transfer.
std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) noexcept {
  auto* run = static_cast<ReaderRun*>(user);
  const std::size_t n = size * count;
  run->last_data = Clock::now();
  try {
    if (run->head.status() >= 400) {
      // A body of exactly kMaxBodyBytes is still kept; one byte more ends the transfer.
      if (run->error_body.size() + n > kMaxBodyBytes) {
        run->error_body_unreadable = true;
        return 0;
      }
      run->error_body.append(data, n);
      return n;
    }
    return run->parser.feed(std::string_view(data, n)) == EventStreamParser::State::reading ? n : 0;
  } catch (const std::exception& e) {
    run->internal_error = e.what();
    return 0;
  }
}

// libcurl calls this often while data flows and about once a second while
// the line is quiet: the place to notice a stop request or a silent server.
int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* run = static_cast<ReaderRun*>(user);
  if (base::stop_requested(run->stream.stop)) {
    run->stopped = true;
    return 1;
  }
  // The clock starts when ReaderRun is built, so time spent connecting counts as silence until the
  // first header line arrives.
  if (Clock::now() - run->last_data > run->read_timeout) {
    run->read_timed_out = true;
    return 1;
  }
  return 0;
}

std::string read_timeout_text(std::chrono::milliseconds limit) {
  return "event stream read timed out: no data for " + std::to_string(limit.count()) + " ms";
}

LiveEventMessage final_message(std::uint32_t id) {
  LiveEventMessage m;
  m.id = id;
  m.closed = true;
  return m;
}

// The final message for a stream that has been read; the connection is closed by then.
LiveEventMessage read_stream(const LiveEventStream& stream, LiveEventTimeouts timeouts) {
  LiveEventMessage fin = final_message(stream.id);
  if (auto bad = check_url(stream.url)) {
    fin.error = *bad;
    return fin;
  }
  if (auto bad = check_headers(stream.headers)) {
    fin.error = *bad;
    return fin;
  }

  CurlEasy easy = make_curl_easy();
  if (!easy) {
    fin.error = curl_easy_strerror(CURLE_FAILED_INIT);
    return fin;
  }
  HeaderPolicy policy;
  policy.leading = {{"Accept", "text/event-stream"}};
  policy.suppressed = {"Expect"};
  CurlHeaderList header_list = to_curl_header_list(curl_header_lines(stream.headers, policy));
  if (!header_list) {
    fin.error = curl_easy_strerror(CURLE_OUT_OF_MEMORY);
    return fin;
  }

  CURL* h = easy.get();
  char error_buffer[CURL_ERROR_SIZE] = {};
  ReaderRun run(stream, timeouts.read);
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error_buffer);
  curl_easy_setopt(h, CURLOPT_URL, stream.url.c_str());
  curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeouts.connect.count()));
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, header_list.get());
  curl_easy_setopt(h, CURLOPT_BUFFERSIZE, 8192L);
  curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(h, CURLOPT_HEADERDATA, &run);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &run);
  // Progress reports are off by default in libcurl; without this line on_progress would not run
  // and a quiet stream could not be stopped.
  curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, on_progress);
  curl_easy_setopt(h, CURLOPT_XFERINFODATA, &run);

  const CURLcode rc = curl_easy_perform(h);
  easy.reset();
  // When a callback ends the transfer, libcurl knows only that it was cut short, so the cause
  // noted by the callback goes first.
  const std::string failure = run.internal_error   ? *run.internal_error
                              : run.read_timed_out ? read_timeout_text(timeouts.read)
                                                   : curl_failure_text(rc, error_buffer);

  // A requested stop is an ordinary end, so the code libcurl gives for the abort is not reported
  // as an error.
  if (run.stopped) return fin;
  if (!run.head.complete()) {
    fin.error = failure;
    return fin;
  }
  if (run.head.status() >= 400) {
    fin.status = run.head.status();
    // A body that broke off or grew too big is left out, and the page gets the status alone.
    if (rc == CURLE_OK && !run.error_body_unreadable) fin.data = base::utf8_lossy(run.error_body);
    return fin;
  }
  // Only a transfer that ended cleanly is finished; after a broken one the parser keeps the state
  // it had reached.
  if (rc == CURLE_OK) run.parser.finish();
  switch (run.parser.state()) {
    // Ends without an error, even though cutting the body short in on_body gave rc a failure code.
    case EventStreamParser::State::stopped:
      return fin;
    case EventStreamParser::State::failed:
      fin.error = run.parser.error();
      return fin;
    case EventStreamParser::State::reading:
      if (rc != CURLE_OK) fin.error = failure;
      return fin;
  }
  return fin;
}

}  // namespace

void live_event_reader_loop(const LiveEventStream& stream, LiveEventTimeouts timeouts) {
  LiveEventMessage fin;
  try {
    fin = read_stream(stream, timeouts);
  } catch (const std::exception& e) {
    fin = final_message(stream.id);
    fin.error = std::string("live-event reader failed: ") + e.what();
  }
  try {
    stream.outlet->send(fin);
  } catch (...) {
    // Nothing is left to tell the page with; the process carries on.
  }
}

void start_live_event_reader(LiveEventStream stream, std::shared_ptr<ReaderCensus> census, LiveEventTimeouts timeouts) {
  try {
    // The ticket is taken before the thread exists, so the census cannot read zero while a reader
    // is starting; if the thread fails to start, unwinding gives the count back.
    ReaderCensus::Ticket ticket(census);
    // The stream is copied rather than moved because the handler below still needs its id and
    // outlet.
    std::thread([stream, ticket = std::move(ticket), timeouts]() mutable {
      live_event_reader_loop(stream, timeouts);
    }).detach();
  } catch (const std::system_error& e) {
    LiveEventMessage fin = final_message(stream.id);
    fin.error = std::string("could not start the live-event reader: ") + e.what();
    stream.outlet->send(fin);
  }
}

}  // namespace chronodeck::brix_http

/*
 * Tests how the first launch claims a lock file and listens on a Unix socket, and how later
 * launches hand their folder and arguments to it. The receiver runs in the default GLib main
 * context, so the test thread has to turn that context while the sending launch waits on another
 * thread or in another process. Other tests send broken, oversized or silent input over raw
 * sockets and check that the receiver still works afterwards. The rest cover peer credentials, the
 * permissions of the runtime folder and where that folder is placed.
 */
#include "platform/linux/single_instance_linux.h"

#include <fcntl.h>
#include <glib.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/handoff_message.h"
#include "support/temp_dir.h"
#include "support/wait_until.h"

namespace chronodeck::platform {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kId = "cz.quorvex.chronodeck";

// The two paths repeat the naming used by the code under test, identifier plus suffix, so a change
// of either suffix there has to be made here as well.
struct TempDir : test_support::TempDir {
  TempDir() : test_support::TempDir("cd-si") {}
  fs::path socket() const { return path / (std::string(kId) + "-sic.sock"); }
  fs::path lock() const { return path / (std::string(kId) + "-sim.lock"); }
};

// The timeout is a parameter so that a test of silent senders can shorten it; the other tests keep
// five seconds, which leaves room on a slow machine.
SingleInstanceOptions options_in(const TempDir& dir, std::chrono::milliseconds timeout = 5s) {
  SingleInstanceOptions options;
  options.identifier = kId;
  options.runtime_folder = dir.path;
  options.io_timeout = timeout;
  return options;
}

// Turns the default GLib main context, as the application's event loop does,
// until `done` holds or the time is up.
bool pump_until(const std::function<bool()>& done, std::chrono::milliseconds limit = 10s) {
  return test_support::wait_until(
      [&] {
        // FALSE keeps an iteration from blocking. Everything that is ready is dispatched before
        // the condition is looked at, and with nothing ready control returns to the wait, so the
        // limit still holds.
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
        return done();
      },
      limit);
}

// Needs no lock: GLib dispatches on the thread that iterates the context, which is the test thread
// that also reads these fields.
struct Received {
  int calls = 0;
  std::string folder;
  std::vector<std::string> args;
};

// Keeps a reference, so the Received must outlive the claim. The tests declare it before the
// claim, and it is therefore destroyed after it.
SecondLaunchHandler record_into(Received& received) {
  return [&received](const std::string& folder, const std::vector<std::string>& args) {
    ++received.calls;
    received.folder = folder;
    received.args = args;
  };
}

// Reports a non-fatal failure, so the test carries on and its remaining checks still run.
SecondLaunchHandler must_not_be_called() {
  return [](const std::string&, const std::vector<std::string>&) { ADD_FAILURE() << "unexpected hand-off"; };
}

// Connects without sending anything, so a test can then misbehave as it likes. The caller owns the
// returned descriptor; -1 means the connection was not made.
int connect_raw(const fs::path& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strcpy(addr.sun_path, path.c_str());
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// A socket file with nobody listening, as a crashed instance leaves it.
void leave_dead_socket(const fs::path& path) {
  // bind creates the file, listen is never called, and close does not remove the name. A later
  // connect therefore finds the file but is refused.
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strcpy(addr.sun_path, path.c_str());
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ::close(fd);
}

// Zero means the peer closed in order. An error such as a reset counts as closed too, since a peer
// that closes with data still unread can cause one. EAGAIN only says that nothing has arrived yet,
// so the connection is still open.
bool closed_by_peer(int fd) {
  char byte;
  const ssize_t n = ::recv(fd, &byte, 1, MSG_DONTWAIT);
  return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
}

// lstat reports a link as a link instead of its target. The result includes the file type, hence
// the 0777 mask in callers that compare permissions. If the path is missing, a failure is recorded
// and 0 is returned.
mode_t mode_of(const fs::path& p) {
  struct stat st {};
  EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
  return st.st_mode;
}

TEST(SingleInstance, TheFirstLaunchHoldsTheLockAndListensUserOnly) {
  TempDir dir;
  auto first = claim_single_instance(options_in(dir), "/w", {"prog"}, must_not_be_called());
  EXPECT_FALSE(first.handed_over);
  EXPECT_EQ(first.error, std::nullopt);
  EXPECT_TRUE(first.receiving());
  EXPECT_TRUE(S_ISSOCK(mode_of(dir.socket())));
  EXPECT_EQ(mode_of(dir.socket()) & 0777, 0600u);
  EXPECT_EQ(mode_of(dir.lock()) & 0777, 0600u);
}

TEST(SingleInstance, ASecondLaunchHandsOverItsFolderAndArgumentsAsTheyWere) {
  TempDir dir;
  Received received;
  auto first = claim_single_instance(options_in(dir), "/first", {"prog"}, record_into(received));
  ASSERT_TRUE(first.receiving());

  // The values would break a format that joins with a separator: "a|b" would fall into two
  // arguments, and the empty one could get lost.
  const std::vector<std::string> args = {"/usr/bin/chronodeck", "chronodeck://open?x=1|2", "", "a|b", "Příliš"};
  SingleInstanceClaim second;
  std::atomic<bool> second_done = false;
  // The launch needs its own thread because it waits for the receiver, which only runs while this
  // thread pumps.
  std::thread launch([&] {
    second = claim_single_instance(options_in(dir), "/home/eva/a|b", args, must_not_be_called());
    second_done = true;
  });
  // The flag is set after `second` is assigned, and `second` is read only after the join, so the
  // two threads never touch it at once.
  EXPECT_TRUE(pump_until([&] { return received.calls == 1 && second_done; }));
  launch.join();

  EXPECT_TRUE(second.handed_over);
  EXPECT_EQ(second.error, std::nullopt);
  EXPECT_FALSE(second.receiving());
  EXPECT_EQ(received.calls, 1);
  EXPECT_EQ(received.folder, "/home/eva/a|b");
  EXPECT_EQ(received.args, args);
}

TEST(SingleInstance, ArgumentsThatAreNotUtf8ArriveMadeValid) {
  TempDir dir;
  Received received;
  auto first = claim_single_instance(options_in(dir), "/first", {"prog"}, record_into(received));
  std::thread launch([&] {
    claim_single_instance(options_in(dir), "/bad\xff", {"prog", "x\xc3(", "ok"}, must_not_be_called());
  });
  EXPECT_TRUE(pump_until([&] { return received.calls == 1; }));
  launch.join();
  // The stray byte becomes the replacement character U+FFFD, which is EF BF BD in UTF-8.
  EXPECT_EQ(received.folder, "/bad\xEF\xBF\xBD");
  // \xc3 announces a two-byte character, but "(" cannot continue it. Only the \xc3 is replaced and
  // the parenthesis survives.
  EXPECT_EQ(received.args, (std::vector<std::string>{"prog", "x\xEF\xBF\xBD(", "ok"}));
}

TEST(SingleInstance, ARealSecondProcessHandsOverAndExitsWithZero) {
  TempDir dir;
  Received received;
  auto first = claim_single_instance(options_in(dir), "/first", {"prog"}, record_into(received));
  ASSERT_TRUE(first.receiving());

  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The child leaves through _exit, so it neither runs the remaining tests nor destroys its copy
    // of `dir`, which belongs to the parent. Any outcome other than a clean hand-over gives exit
    // code 3.
    auto claim =
        claim_single_instance(options_in(dir), "/from/child", {"/usr/bin/chronodeck", "chronodeck://x"}, nullptr);
    ::_exit(claim.handed_over && !claim.error && !claim.receiver ? 0 : 3);
  }
  // Pumping has to come before waitpid: the child waits for the receiver in this process, and a
  // blocked parent could not serve it.
  EXPECT_TRUE(pump_until([&] { return received.calls == 1; }));
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(received.folder, "/from/child");
  EXPECT_EQ(received.args, (std::vector<std::string>{"/usr/bin/chronodeck", "chronodeck://x"}));
}

// Someone holds the lock but no one listens, so the launch can neither hand over nor become the
// receiver. It has to come back with an error text instead of hanging or claiming success.
TEST(SingleInstance, ALockHeldWithNobodyAnsweringLetsTheLaunchRunOnWithoutAReceiver) {
  for (bool dead_socket_file : {false, true}) {
    SCOPED_TRACE(dead_socket_file ? "a dead socket file" : "no socket file");
    TempDir dir;
    // flock ties the lock to this open file description, so a separate open of the same file
    // conflicts with it even within one process.
    const int held = ::open(dir.lock().c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    // The two rounds fail in different ways: without the file connect finds no such name, with it
    // the connection is refused.
    if (dead_socket_file) leave_dead_socket(dir.socket());

    auto claim = claim_single_instance(options_in(dir), "/w", {"prog"}, must_not_be_called());
    EXPECT_FALSE(claim.handed_over);
    EXPECT_FALSE(claim.receiving());
    ASSERT_TRUE(claim.error.has_value());
    EXPECT_NE(claim.error->find("does not answer"), std::string::npos) << *claim.error;
    ::close(held);
  }
}

TEST(SingleInstance, AStaleSocketOfACrashedInstanceIsReplaced) {
  TempDir dir;
  leave_dead_socket(dir.socket());
  Received received;
  // The lock is free, so the leftover file belongs to nobody alive. It has to be cleared away,
  // because bind fails on a name that already exists.
  auto first = claim_single_instance(options_in(dir), "/w", {"prog"}, record_into(received));
  ASSERT_EQ(first.error, std::nullopt);
  ASSERT_TRUE(first.receiving());

  // A completed hand-off shows that the path now leads to the new listener and not to the old
  // file.
  std::thread launch([&] { claim_single_instance(options_in(dir), "/2", {"prog", "two"}, nullptr); });
  EXPECT_TRUE(pump_until([&] { return received.calls == 1; }));
  launch.join();
  EXPECT_EQ(received.args, (std::vector<std::string>{"prog", "two"}));
}

// The inner block ends the first claim. Its destruction has to remove the socket file and give up
// the lock, or the next launch would find the lock taken and nobody to talk to.
TEST(SingleInstance, WhenTheFirstInstanceEndsTheNextLaunchBecomesTheFirst) {
  TempDir dir;
  {
    auto first = claim_single_instance(options_in(dir), "/w", {"prog"}, must_not_be_called());
    ASSERT_TRUE(first.receiving());
  }
  EXPECT_FALSE(fs::exists(fs::symlink_status(dir.socket())));
  auto next = claim_single_instance(options_in(dir), "/w", {"prog"}, must_not_be_called());
  EXPECT_FALSE(next.handed_over);
  EXPECT_TRUE(next.receiving());
}

// Four bad senders in turn each have to be disconnected without a call of the handler, and a
// proper launch afterwards has to get through to the same receiver.
TEST(SingleInstance, BadSendersAreDroppedAndTheReceiverCarriesOn) {
  TempDir dir;
  Received received;
  // The short timeout is for the silent sender, which can only be dropped by time running out.
  auto first = claim_single_instance(options_in(dir, 300ms), "/w", {"prog"}, record_into(received));
  ASSERT_TRUE(first.receiving());

  {
    SCOPED_TRACE("garbage");
    const int fd = connect_raw(dir.socket());
    ASSERT_GE(fd, 0);
    const std::string garbage = "/home/eva|prog|chronodeck://x";
    // Shutting down the sending side next tells the receiver that no more will come, so it judges
    // what it has instead of waiting for the rest.
    ASSERT_EQ(::send(fd, garbage.data(), garbage.size(), MSG_NOSIGNAL), static_cast<ssize_t>(garbage.size()));
    ::shutdown(fd, SHUT_WR);
    EXPECT_TRUE(pump_until([&] { return closed_by_peer(fd); }));
    ::close(fd);
  }
  {
    SCOPED_TRACE("a truncated message");
    const std::string whole = encode_handoff({"/w", {"prog", "chronodeck://x"}});
    const int fd = connect_raw(dir.socket());
    ASSERT_GE(fd, 0);
    // The message starts out valid and stops three bytes early, so the fault only shows once the
    // input ends.
    ASSERT_GT(::send(fd, whole.data(), whole.size() - 3, MSG_NOSIGNAL), 0);
    ::shutdown(fd, SHUT_WR);
    EXPECT_TRUE(pump_until([&] { return closed_by_peer(fd); }));
    ::close(fd);
  }
  {
    SCOPED_TRACE("too long");
    const int fd = connect_raw(dir.socket());
    ASSERT_GE(fd, 0);
    std::atomic<bool> sender_done = false;
    // These sends block whenever the socket buffer is full, and only the receiver, pumped by this
    // thread, empties it. Sending from here would stall both sides.
    std::thread flood([&] {
      const std::string chunk(64 * 1024, 'x');
      // Stops once more than the longest hand-off has been sent, or earlier if the receiver hangs
      // up. MSG_NOSIGNAL turns that hang-up into an error return; a SIGPIPE would end the test
      // program.
      for (size_t sent = 0; sent <= kMaxHandoffBytes;) {
        const ssize_t n = ::send(fd, chunk.data(), chunk.size(), MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += static_cast<size_t>(n);
      }
      sender_done = true;
    });
    EXPECT_TRUE(pump_until([&] { return sender_done.load(); }));
    flood.join();
    EXPECT_TRUE(pump_until([&] { return closed_by_peer(fd); }));
    ::close(fd);
  }
  {
    SCOPED_TRACE("silent");
    const int fd = connect_raw(dir.socket());
    ASSERT_GE(fd, 0);
    // Three seconds is ten times the 300 ms timeout yet below the default five seconds, so the
    // check also fails if the option is ignored.
    EXPECT_TRUE(pump_until([&] { return closed_by_peer(fd); }, 3s));
    ::close(fd);
  }
  EXPECT_EQ(received.calls, 0);

  std::thread launch([&] { claim_single_instance(options_in(dir), "/ok", {"prog", "ok"}, nullptr); });
  EXPECT_TRUE(pump_until([&] { return received.calls == 1; }));
  launch.join();
  EXPECT_EQ(received.args, (std::vector<std::string>{"prog", "ok"}));
}

// Many launches (or a local program posing as them) sending long hand-offs at
// once: the receiver reads only a few at a time, the rest wait in the backlog.
TEST(SingleInstance, OnlyAFewHandOffsAreReadAtOnce) {
  TempDir dir;
  Received received;
  // The default timeout of five seconds is longer than the two seconds of pushing below, so no
  // place should come free by timeout during the count.
  auto first = claim_single_instance(options_in(dir), "/w", {"prog"}, record_into(received));
  ASSERT_TRUE(first.receiving());

  constexpr int kSenders = 40;
  const std::string chunk(16 * 1024, 'x');
  constexpr size_t kEach = 900 * 1024;  // below the longest hand-off taken
  struct Sender {
    int fd = -1;
    size_t sent = 0;
  };
  std::vector<Sender> senders(kSenders);
  for (auto& sender : senders) {
    sender.fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    // A large send buffer would accept data that the receiver has not read. Kept small, it makes
    // `sent` follow closely what the receiver really took.
    const int small = 16 * 1024;
    ::setsockopt(sender.fd, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, dir.socket().c_str());
    if (::connect(sender.fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
      ::close(sender.fd);  // the backlog is full: this one never got in
      sender.fd = -1;
    }
  }
  // Nothing says the receiver will take no more: the senders push for a fixed
  // time, far longer than the receiver needs to read what it may take.
  constexpr auto kTimeToTakeMore = 2s;
  const auto deadline = std::chrono::steady_clock::now() + kTimeToTakeMore;
  // Senders and receiver share this one thread, which works because the sockets are non-blocking:
  // each sender pushes until its buffer is full, then the receiver gets its turn.
  while (std::chrono::steady_clock::now() < deadline) {
    for (auto& sender : senders) {
      while (sender.fd >= 0 && sender.sent < kEach) {
        // The last piece is cut to fit: 56 full chunks make 917504 bytes, which leaves 4096 of the
        // 921600.
        const ssize_t n = ::send(sender.fd, chunk.data(), std::min(chunk.size(), kEach - sender.sent), MSG_NOSIGNAL);
        // A full buffer also ends up here. The descriptor stays open, so this sender tries again
        // in the next round.
        if (n <= 0) break;
        sender.sent += static_cast<size_t>(n);
      }
    }
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    std::this_thread::sleep_for(2ms);
  }
  const auto read_whole =
      std::count_if(senders.begin(), senders.end(), [&](const Sender& s) { return s.sent == kEach; });
  // At least one proves that the receiver was reading at all; without it the upper bound would
  // also hold for a receiver that does nothing. Finished senders keep their connection open and
  // never signal the end, so they go on occupying their places.
  EXPECT_GE(read_whole, 1);
  EXPECT_LE(read_whole, 8);
  for (auto& sender : senders) {
    if (sender.fd >= 0) ::close(sender.fd);
  }

  // Once those are gone the receiver takes hand-offs again.
  std::thread launch([&] { claim_single_instance(options_in(dir), "/ok", {"prog", "ok"}, nullptr); });
  EXPECT_TRUE(pump_until([&] { return received.calls == 1; }));
  launch.join();
  EXPECT_EQ(received.args, (std::vector<std::string>{"prog", "ok"}));
}

TEST(SingleInstance, AHandlerThatThrowsDoesNotStopLaterHandOffs) {
  TempDir dir;
  int calls = 0;
  auto first = claim_single_instance(options_in(dir), "/w", {"prog"},
                                     [&calls](const std::string&, const std::vector<std::string>&) {
                                       ++calls;
                                       // The handler is called from within GLib's dispatch, which
                                       // is C code, so the receiver has to catch the exception
                                       // before it gets that far.
                                       throw std::runtime_error("boom");
                                     });
  // The second round is the real test: the count only reaches 2 if the receiver is still listening
  // after the first exception.
  for (int i = 1; i <= 2; ++i) {
    std::thread launch([&] { claim_single_instance(options_in(dir), "/w", {"prog"}, nullptr); });
    EXPECT_TRUE(pump_until([&] { return calls == i; }));
    launch.join();
  }
}

TEST(SingleInstance, OnlyAPeerOfTheSameUserIsTrusted) {
  // The fields of ucred are pid, uid and gid in that order, so {100, 1000, 0} is user 1000 in
  // group 0. Only the user id decides, and that holds in both directions: a process running as 0
  // does not accept user 1000 either.
  const struct {
    ucred peer;
    uid_t self;
    bool trusted;
  } cases[] = {
      {{100, 1000, 1000}, 1000, true},  {{100, 1000, 0}, 1000, true},  // the group does not matter
      {{100, 1001, 1000}, 1000, false}, {{100, 0, 0}, 1000, false},    // not even the superuser
      {{100, 1000, 1000}, 0, false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_trusted_peer(c.peer, c.self), c.trusted) << c.peer.uid << " " << c.self;

  // Both ends are made by this process, so the credentials the kernel reports have to be its own.
  int pair[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  const auto peer = socket_peer(pair[0]);
  ASSERT_TRUE(peer.has_value());
  EXPECT_EQ(peer->uid, ::geteuid());
  EXPECT_EQ(peer->pid, ::getpid());
  EXPECT_TRUE(is_trusted_peer(*peer, ::geteuid()));
  ::close(pair[0]);
  ::close(pair[1]);
}

using test_support::UmaskScope;

TEST(SingleInstance, TheRuntimeFolderMustBeTheUsersAlone) {
  // With a umask of 0 nothing is taken off a requested mode, so a folder that ends up as 0700 owes
  // that to the code under test.
  UmaskScope permissive(0);
  TempDir dir;
  const auto make_dir = [](const fs::path& p, mode_t mode) {
    // The mode is set by a separate chmod, which gives exactly these bits whatever mode the folder
    // was created with.
    fs::create_directory(p);
    ::chmod(p.c_str(), mode);
  };
  make_dir(dir.path / "private", 0700);
  make_dir(dir.path / "shared", 0755);
  make_dir(dir.path / "group", 0710);
  fs::create_directory_symlink(dir.path / "private", dir.path / "link");
  std::ofstream(dir.path / "file") << "x";

  // A folder of the user's own that is open to others is closed, never given up on.
  const struct {
    const char* name;
    bool usable;
  } cases[] = {
      {"missing", true}, {"private", true},           {"shared", true}, {"group", true}, {"link", false},
      {"file", false},   {"missing-parent/x", false},
  };
  // A missing folder is created, but a missing parent is not. "shared" goes from 0755 to 0700 and
  // "group" from 0710 to 0700, while a link is refused even though it leads to a private folder.
  for (const auto& c : cases) {
    const auto err = ensure_private_folder(dir.path / c.name);
    EXPECT_EQ(!err.has_value(), c.usable) << c.name << ": " << err.value_or("");
    if (c.usable) {
      EXPECT_EQ(mode_of(dir.path / c.name) & 0777, 0700u) << c.name;
    }
  }
  // A folder that cannot be made the user's alone is refused as unsafe, not run without the guard.
  for (const char* name : {"link", "file"}) {
    auto claim = claim_single_instance(SingleInstanceOptions{kId, dir.path / name}, "/w", {"prog"}, nullptr);
    EXPECT_TRUE(claim.unsafe_folder) << name;
    EXPECT_FALSE(claim.handed_over) << name;
  }

  // Only root may give a folder away, so this part is left out for ordinary users. The mode is
  // already 0700, which leaves the owner as the only reason to refuse.
  if (::geteuid() == 0) {
    make_dir(dir.path / "theirs", 0700);
    ASSERT_EQ(::chown((dir.path / "theirs").c_str(), 65534, 65534), 0);
    const auto err = ensure_private_folder(dir.path / "theirs");
    ASSERT_TRUE(err.has_value());
    EXPECT_NE(err->find("another user"), std::string::npos) << *err;
    // And the instance check refuses to work there.
    auto claim = claim_single_instance(SingleInstanceOptions{kId, dir.path / "theirs"}, "/w", {"prog"}, nullptr);
    EXPECT_FALSE(claim.handed_over);
    EXPECT_FALSE(claim.receiving());
    EXPECT_TRUE(claim.error.has_value());
  }
}

// Restores an environment variable when a test ends.
struct EnvScope {
  std::string name;
  std::optional<std::string> saved;
  explicit EnvScope(std::string n) : name(std::move(n)) {
    // The text is copied because the pointer from getenv may no longer be valid after a later
    // setenv. No value at all is kept apart from an empty one, so an unset variable is unset
    // again.
    if (const char* v = std::getenv(name.c_str())) saved = v;
  }
  ~EnvScope() {
    if (saved) {
      ::setenv(name.c_str(), saved->c_str(), 1);
    } else {
      ::unsetenv(name.c_str());
    }
  }
};

TEST(SingleInstance, RuntimeFolderComesFromXdgRuntimeDirOrFallsBackToTmp) {
  EnvScope env("XDG_RUNTIME_DIR");
  TempDir dir;
  // The fallback lands in the real /tmp, so the process id keeps this run away from other runs and
  // from the application's own folder.
  const std::string id = "cz.quorvex.chronodeck-test-" + std::to_string(::getpid());

  ::setenv("XDG_RUNTIME_DIR", dir.path.c_str(), 1);
  auto folder = private_runtime_folder(id);
  // The other alternative is the error text. It is only fetched when the assertion fails, so
  // std::get cannot throw on success.
  ASSERT_TRUE(std::holds_alternative<fs::path>(folder)) << std::get<std::string>(folder);
  EXPECT_EQ(std::get<fs::path>(folder), dir.path / id);
  EXPECT_EQ(mode_of(dir.path / id) & 0777, 0700u);

  // /tmp is shared by all users, so the name ends in the user id: for user 1000 it is the
  // identifier followed by "-1000".
  const fs::path fallback = fs::path("/tmp") / (id + "-" + std::to_string(::geteuid()));
  // Unset, relative and empty all count as no usable value. The cast gives the list a single
  // element type, which a bare nullptr beside string literals would not.
  for (const char* value : {static_cast<const char*>(nullptr), "relative/dir", ""}) {
    if (value) {
      ::setenv("XDG_RUNTIME_DIR", value, 1);
    } else {
      ::unsetenv("XDG_RUNTIME_DIR");
    }
    // The first round creates the folder; the next two find it there and have to accept it as it
    // is.
    folder = private_runtime_folder(id);
    ASSERT_TRUE(std::holds_alternative<fs::path>(folder)) << std::get<std::string>(folder);
    EXPECT_EQ(std::get<fs::path>(folder), fallback);
    EXPECT_EQ(mode_of(fallback) & 0777, 0700u);
  }
  // This folder lies outside `dir`, so it is not cleaned up along with it. fs::remove deletes a
  // folder only when it is empty.
  fs::remove(fallback);
}

}  // namespace
}  // namespace chronodeck::platform

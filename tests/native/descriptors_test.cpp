// Descriptors kept out of the program a restart becomes: the way used where
// the kernel lacks close_range's close-on-exec flag marks them all as well.
#include "platform/linux/descriptors.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace chronodeck::platform {
namespace {

bool close_on_exec(int fd) { return (::fcntl(fd, F_GETFD) & FD_CLOEXEC) != 0; }

TEST(Descriptors, EveryDescriptorFromTheFirstOnIsMarked) {
  for (auto mark : {&close_on_exec_one_by_one, &close_on_exec_from}) {
    const int below = ::open("/dev/null", O_RDONLY);
    const int first = ::fcntl(below, F_DUPFD, 100);
    const int high = ::fcntl(below, F_DUPFD, 900);
    ASSERT_TRUE(below >= 0 && below < first && first < high);
    ASSERT_FALSE(close_on_exec(first) || close_on_exec(high));

    mark(first);
    EXPECT_FALSE(close_on_exec(below));
    EXPECT_TRUE(close_on_exec(first));
    EXPECT_TRUE(close_on_exec(high));
    for (int fd : {below, first, high}) ::close(fd);
  }
}

}  // namespace
}  // namespace chronodeck::platform

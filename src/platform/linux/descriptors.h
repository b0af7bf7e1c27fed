#pragma once
// Keeping this process's descriptors out of a program it becomes: before an
// exec every descriptor from a given one on is marked close-on-exec.
namespace chronodeck::platform {

// With close_range where the kernel has its close-on-exec flag (Linux 5.11),
// otherwise one by one.
void close_on_exec_from(int first);

// The one-by-one way: every open descriptor as /proc lists it, or every
// number below the descriptor limit when /proc cannot be read.
void close_on_exec_one_by_one(int first);

}  // namespace chronodeck::platform

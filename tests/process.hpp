// Runs a command as a child process: stdin bytes in; exit status, stdout and
// stderr bytes out; a fixed environment and a time limit.
#pragma once

#include "visible.hpp"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace process {

using Command = std::vector<std::string>;
using Environment = std::vector<std::string>; // NAME=value entries

// A fault of the test's own set-up, kept apart from a fault of the program.
struct SetupError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A fresh folder under TMPDIR for one test's files, removed with all it holds.
class ScratchFolder {
  public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(ScratchFolder const&) = delete;
    ScratchFolder& operator=(ScratchFolder const&) = delete;

    std::string path() const { return path_.string(); }
    std::string file(char const* name) const { return (path_ / name).string(); }

  private:
    std::filesystem::path path_;
};

struct Ending {
    bool timed_out = false;
    int exit_status = -1; // when it exited
    int signal = 0;       // when a signal ended it
};

struct Outcome {
    std::string in;
    Ending ending;
    std::string out;
    std::string err;
    std::string pause_log; // a line per pause call: see one_pause_call()
};

// The pause log of one call made once stdout held `stdout_bytes`, by a pause
// started with the signals of `ignored` ignored (bit n-1 for signal n), by
// default none.
std::string one_pause_call(std::size_t stdout_bytes, std::uint64_t ignored = 0);

constexpr std::chrono::seconds default_limit{DEFAULT_LIMIT_SECONDS};

// The emulator the tested executables run under, such as qemu-aarch64; empty
// when they run natively.
constexpr std::string_view emulator = EMULATOR;

// PATH with the recording pause first, then the system's own folders.
std::string recording_path();

// The environment the program meets: this PATH and the log the recording pause writes.
Environment recording_environment(std::string const& pause_log, std::string const& path = recording_path());

// Starts the command in a process group of its own on the given descriptors,
// with every signal in its default state and none blocked.
pid_t start(Command const& command, Environment const& environment, int in, int out, int err);

// True while the process has not ended; it is left for wait() to collect.
bool still_running(pid_t pid);

// Waits for the process; past the limit, kills its group and says so.
Ending wait(pid_t pid, std::chrono::milliseconds limit = default_limit);

struct Options {
    Environment extra_environment = {}; // added to the recording environment
    int stdout_fd = -1;                 // -1 captures stdout; else it goes there
    std::chrono::milliseconds limit = default_limit;
    std::string path = recording_path(); // PATH of the run
};

// Runs the command on the given input with the recording pause on PATH.
Outcome run(Command const& command, std::string_view input, Options const& options = {});

// What a run must give, every part of it.
struct Expected {
    std::string out;
    std::string pause_log;
    std::string err = "";
    int exit_status = 0;
};

// Passes when the outcome is as expected; else names each part that differs,
// then shows the whole outcome.
testing::AssertionResult matches(Outcome const& outcome, Expected const& expected);

std::string describe(Outcome const& outcome);

} // namespace process

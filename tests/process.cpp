/*
 * Runs a command as a child with files for its stdin, stdout and stderr, then compares what it
 * left with what a test expects. run() starts the child through start(), collects it with wait()
 * and reads the files back into an Outcome, which matches() checks and describe() prints. start()
 * gives the child a group whose id is its pid, and wait() relies on this to kill the group past
 * the limit.
 */
#include "process.hpp"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace process {
namespace {

// Reads errno, so it must be called before anything else can change it.
std::string failure(std::string const& what)
{
    return "test setup: " + what + ": " + std::strerror(errno);
}

class Descriptor {
  public:
    // O_CLOEXEC keeps this descriptor out of the child, which gets only the dup2 copies that
    // start() makes: those do not carry the flag.
    Descriptor(std::string const& path, int flags) : fd_(open(path.c_str(), flags | O_CLOEXEC, 0600))
    {
        if (fd_ < 0) {
            throw SetupError(failure("open " + path));
        }
    }
    ~Descriptor() { close(fd_); }
    Descriptor(Descriptor const&) = delete;
    Descriptor& operator=(Descriptor const&) = delete;

    int get() const { return fd_; }

  private:
    int fd_;
};

void write_file(std::string const& path, std::string_view bytes)
{
    std::ofstream file(path, std::ios::binary);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // The bytes may still be in the stream's buffer, so a full disk can show only at the flush. A
    // failed open is caught here too.
    if (!file.flush()) {
        throw SetupError("test setup: cannot write " + path);
    }
}

// A file that cannot be opened reads as empty, so a pause log that was never created is no error.
std::string read_file(std::string const& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

} // namespace

ScratchFolder::ScratchFolder()
{
    // mkdtemp writes the name it chose over the X's, so the pattern must be modifiable and becomes
    // the path only afterwards.
    auto pattern = (std::filesystem::temp_directory_path() / "parite-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        throw SetupError(failure("mkdtemp"));
    }
    path_ = pattern;
}

ScratchFolder::~ScratchFolder()
{
    std::filesystem::remove_all(path_);
}

std::string recording_path()
{
    return RECORDING_PAUSE_DIR ":/usr/bin:/bin";
}

Environment recording_environment(std::string const& pause_log, std::string const& path)
{
    Environment environment = {"PATH=" + path, "LC_ALL=C", "PAUSE_LOG=" + pause_log};
    // With bit n-1 for signal n, 0x600000000 has bits 33 and 34 set: signals 34 and 35.
    if (!emulator.empty()) {
        // qemu-user gives the target's 32 and 33, which its C library keeps
        // for itself, the host's 34 and 35.
        environment.emplace_back("PAUSE_UNSEEN=0x600000000");
    }
    return environment;
}

std::string one_pause_call(std::size_t stdout_bytes, std::uint64_t ignored)
{
    // Sixteen hex digits and the final null. With 5 bytes on stdout and signal 2 ignored,
    // `ignored` is 0x2 and the line is "5 0000000000000002".
    char mask[17];
    std::snprintf(mask, sizeof mask, "%016llx", static_cast<unsigned long long>(ignored));
    return std::to_string(stdout_bytes) + " " + mask + "\n";
}

pid_t start(Command const& command, Environment const& environment, int in, int out, int err)
{
    // The pointers borrow the strings of `command` and `environment`, so both must live until the
    // spawn is done. Each list ends in a null pointer, as exec requires.
    std::vector<char*> argv;
    for (auto const& word : command) {
        argv.push_back(const_cast<char*>(word.c_str()));
    }
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (auto const& entry : environment) {
        envp.push_back(const_cast<char*>(entry.c_str()));
    }
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err, STDERR_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Signals ignored or blocked in the test runner would stay so across exec, hence both resets.
    // Group 0 means a new group numbered by the child's own pid.
    posix_spawnattr_setflags(&attributes,
                             POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    posix_spawnattr_setpgroup(&attributes, 0);
    sigset_t signals;
    sigfillset(&signals);
    posix_spawnattr_setsigdefault(&attributes, &signals);
    sigemptyset(&signals);
    posix_spawnattr_setsigmask(&attributes, &signals);

    pid_t pid = 0;
    int const error = posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns its error, while failure() looks for it in errno.
    if (error != 0) {
        errno = error;
        throw SetupError(failure("cannot start " + command.front()));
    }
    return pid;
}

bool still_running(pid_t pid)
{
    // With WNOHANG, waitid also returns 0 when nothing has ended, and si_pid is then 0. WNOWAIT
    // leaves an ended child for wait() to collect.
    siginfo_t info{};
    return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
}

Ending wait(pid_t pid, std::chrono::milliseconds limit)
{
    auto const deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            // The minus sign signals the whole group, so helpers still in it die too. The blocking
            // waitpid then collects the child, so that no zombie stays.
            kill(-pid, SIGKILL);
            waitpid(pid, &status, 0);
            return {true, -1, 0};
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (WIFEXITED(status)) {
        return {false, WEXITSTATUS(status), 0};
    }
    return {false, -1, WTERMSIG(status)};
}

Outcome run(Command const& command, std::string_view input, Options const& options)
{
    // Declared first and so destroyed last: the descriptors are closed before the folder goes.
    // With files instead of pipes, nobody has to read while the command writes.
    ScratchFolder const scratch;
    write_file(scratch.file("in"), input);
    Descriptor const in(scratch.file("in"), O_RDONLY);
    Descriptor const out(scratch.file("out"), O_WRONLY | O_CREAT | O_TRUNC);
    Descriptor const err(scratch.file("err"), O_WRONLY | O_CREAT | O_TRUNC);

    auto environment = recording_environment(scratch.file("pause.log"), options.path);
    environment.insert(environment.end(), options.extra_environment.begin(), options.extra_environment.end());
    // When stdout_fd is given, the "out" file stays empty, and outcome.out with it.
    pid_t const pid = start(command, environment, in.get(),
                            options.stdout_fd < 0 ? out.get() : options.stdout_fd, err.get());
    Outcome outcome;
    outcome.in = input;
    outcome.ending = wait(pid, options.limit);
    outcome.out = read_file(scratch.file("out"));
    outcome.err = read_file(scratch.file("err"));
    outcome.pause_log = read_file(scratch.file("pause.log"));
    return outcome;
}

testing::AssertionResult matches(Outcome const& outcome, Expected const& expected)
{
    std::ostringstream differences;
    auto compare = [&differences](char const* part, std::string const& got, std::string const& wanted) {
        if (got != wanted) {
            differences << "  " << part << " is " << visible(got) << "\n    expected " << visible(wanted)
                        << "\n";
        }
    };
    compare("stdout", outcome.out, expected.out);
    compare("stderr", outcome.err, expected.err);
    compare("pause log", outcome.pause_log, expected.pause_log);
    // A timeout and a signal both leave exit_status at -1, so they are checked on their own.
    if (outcome.ending.timed_out || outcome.ending.signal != 0 ||
        outcome.ending.exit_status != expected.exit_status) {
        differences << "  the ending differs: expected exit status " << expected.exit_status << "\n";
    }
    if (differences.str().empty()) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << "the run differs:\n"
                                       << differences.str() << "the whole run:\n"
                                       << describe(outcome);
}

std::string describe(Outcome const& outcome)
{
    // A long input is shown by its start and its size.
    constexpr std::size_t shown_input = 200;
    std::ostringstream text;
    text << "  stdin:     " << visible(std::string_view(outcome.in).substr(0, shown_input));
    if (outcome.in.size() > shown_input) {
        text << "... (" << outcome.in.size() << " bytes)";
    }
    text << "\n  ended:     ";
    if (outcome.ending.timed_out) {
        text << "killed after the time limit";
    } else if (outcome.ending.signal != 0) {
        text << "by signal " << outcome.ending.signal;
    } else {
        text << "exit status " << outcome.ending.exit_status;
    }
    text << "\n  stdout:    " << visible(outcome.out) << "\n  stderr:    " << visible(outcome.err)
         << "\n  pause log: " << visible(outcome.pause_log) << "\n";
    return text.str();
}

} // namespace process

// The real pause stand-in at a real (pseudo-)terminal, and away from one.
#include "process.hpp"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utmp.h>

namespace {

std::string parite;
std::string pause_program;

using namespace std::chrono_literals;

std::string const pause_message = "Appuyez sur une touche pour continuer...";

bool same_settings(termios const& a, termios const& b)
{
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && std::equal(std::begin(a.c_cc), std::end(a.c_cc), b.c_cc) &&
           cfgetispeed(&a) == cfgetispeed(&b) && cfgetospeed(&a) == cfgetospeed(&b);
}

// A pseudo-terminal whose far side the test keeps open, so that its settings
// and its unread input can still be seen after the program has gone.
class Terminal {
  public:
    Terminal()
    {
        if (openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0) {
            throw process::SetupError("test setup: openpty failed");
        }
    }
    ~Terminal()
    {
        close(master_);
        close(slave_);
    }
    Terminal(Terminal const&) = delete;
    Terminal& operator=(Terminal const&) = delete;

    // Starts the command in a session of its own with this terminal as its
    // controlling terminal and standard streams.
    pid_t start(std::string const& program)
    {
        pid_t const pid = fork();
        if (pid < 0) {
            throw process::SetupError("test setup: fork failed");
        }
        if (pid == 0) {
            close(master_);
            login_tty(dup(slave_));
            char const* argv[] = {program.c_str(), nullptr};
            std::string const path =
                "PATH=" + std::filesystem::path(pause_program).parent_path().string() + ":/usr/bin:/bin";
            char const* envp[] = {path.c_str(), "LC_ALL=C", "TERM=dumb", nullptr};
            execve(argv[0], const_cast<char**>(argv), const_cast<char**>(envp));
            _exit(127);
        }
        return pid;
    }

    termios settings() const
    {
        termios now{};
        tcgetattr(slave_, &now);
        return now;
    }

    void type(std::string_view keys) const
    {
        ASSERT_EQ(write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    }

    // Reads what the terminal shows until it ends with `ending`, or the limit.
    void show_until(std::string_view ending, std::chrono::milliseconds limit = 5s)
    {
        auto const deadline = std::chrono::steady_clock::now() + limit;
        while (!ends_with(shown_, ending) && std::chrono::steady_clock::now() < deadline) {
            take_output(50);
        }
    }

    // Everything shown so far, once output has stopped coming.
    std::string const& shown()
    {
        while (take_output(100)) {
        }
        return shown_;
    }

    // True once the program reading the terminal has turned echo off.
    bool wait_for_echo_off(std::chrono::milliseconds limit = 5s) const
    {
        auto const deadline = std::chrono::steady_clock::now() + limit;
        while ((settings().c_lflag & ECHO) != 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            std::this_thread::sleep_for(2ms);
        }
        return true;
    }

    int unread_input() const
    {
        int count = -1;
        ioctl(slave_, FIONREAD, &count);
        return count;
    }

  private:
    static bool ends_with(std::string_view text, std::string_view ending)
    {
        return text.size() >= ending.size() && text.substr(text.size() - ending.size()) == ending;
    }

    bool take_output(int wait_ms)
    {
        pollfd ready{master_, POLLIN, 0};
        if (poll(&ready, 1, wait_ms) <= 0) {
            return false;
        }
        char bytes[256];
        ssize_t const got = read(master_, bytes, sizeof bytes);
        if (got <= 0) {
            return false;
        }
        shown_.append(bytes, static_cast<std::size_t>(got));
        return true;
    }

    int master_ = -1;
    int slave_ = -1;
    std::string shown_;
};

bool still_running(pid_t pid)
{
    int status = 0;
    return waitpid(pid, &status, WNOHANG) == 0;
}

struct Key {
    char const* name;
    std::string bytes;
};

void PrintTo(Key const& key, std::ostream* os)
{
    *os << process::visible(key.bytes);
}

class KeyPress : public testing::TestWithParam<Key> {};

// The whole run as a user sees it: prompt, typed number, verdict, then the
// pause waits for one key, shows nothing of it, and hands the terminal back.
TEST_P(KeyPress, EndsTheWaitUnseenAndLeavesTheTerminalAsItWas)
{
    Terminal terminal;
    termios const before = terminal.settings();
    pid_t const pid = terminal.start(parite);

    terminal.show_until("Donnez un entier : ");
    terminal.type("7\r");
    terminal.show_until(pause_message);
    ASSERT_TRUE(terminal.wait_for_echo_off()) << process::visible(terminal.shown());
    std::this_thread::sleep_for(200ms);
    EXPECT_TRUE(still_running(pid)) << "the pause must wait for a key";

    terminal.type(GetParam().bytes);
    auto const ending = process::wait(pid, 5s);
    EXPECT_FALSE(ending.timed_out) << "one key must end the pause";
    EXPECT_EQ(ending.exit_status, 0);
    EXPECT_EQ(process::visible(terminal.shown()),
              process::visible("Donnez un entier : 7\r\nIl est impair.\r\n\r\n" + pause_message + "\r\n"));
    EXPECT_TRUE(same_settings(terminal.settings(), before));
    EXPECT_EQ(terminal.unread_input(), 0) << "bytes of the key left for the shell";
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Terminal, KeyPress, testing::Values(
    Key{"letter",      "a"},
    Key{"enter",       "\r"},
    Key{"arrow",       "\x1b[A"},
    Key{"function_f5", "\x1b[15~"},
    Key{"accented",    "\xc3\xa9"}),
    [](auto const& info) { return std::string(info.param.name); });
// clang-format on

struct Interruption {
    char const* name;
    std::string typed; // keys that raise the signal, or
    int sent;          // a signal sent straight to the pause
    int dies_by;
};

void PrintTo(Interruption const& interruption, std::ostream* os)
{
    *os << interruption.name;
}

class Interrupted : public testing::TestWithParam<Interruption> {};

TEST_P(Interrupted, PauseLeavesTheTerminalAsItWas)
{
    Terminal terminal;
    termios const before = terminal.settings();
    pid_t const pid = terminal.start(pause_program);
    ASSERT_TRUE(terminal.wait_for_echo_off()) << process::visible(terminal.shown());

    if (GetParam().sent != 0) {
        kill(pid, GetParam().sent);
    } else {
        terminal.type(GetParam().typed);
    }
    auto const ending = process::wait(pid, 5s);
    EXPECT_EQ(ending.signal, GetParam().dies_by);
    EXPECT_TRUE(same_settings(terminal.settings(), before));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Terminal, Interrupted, testing::Values(
    Interruption{"ctrl_c",  "\x03", 0,       SIGINT},
    Interruption{"sigterm", "",     SIGTERM, SIGTERM},
    Interruption{"sighup",  "",     SIGHUP,  SIGHUP}),
    [](auto const& info) { return std::string(info.param.name); });
// clang-format on

TEST(Terminal, ProgramEndsWithZeroWhenThePauseIsInterrupted)
{
    Terminal terminal;
    termios const before = terminal.settings();
    pid_t const pid = terminal.start(parite);
    terminal.show_until("Donnez un entier : ");
    terminal.type("8\r");
    terminal.show_until(pause_message);
    ASSERT_TRUE(terminal.wait_for_echo_off());

    terminal.type("\x03");
    EXPECT_EQ(process::wait(pid, 5s).exit_status, 0);
    EXPECT_TRUE(same_settings(terminal.settings(), before));
}

struct Piped {
    char const* name;
    std::string input;
    off_t taken;
};

void PrintTo(Piped const& piped, std::ostream* os)
{
    *os << process::visible(piped.input);
}

class AwayFromTerminal : public testing::TestWithParam<Piped> {};

// Without a terminal the pause takes at most one byte, and none at end of input.
TEST_P(AwayFromTerminal, PauseTakesAtMostOneByte)
{
    FILE* in = std::tmpfile();
    FILE* out = std::tmpfile();
    ASSERT_TRUE(in != nullptr && out != nullptr) << "test setup: tmpfile";
    std::fputs(GetParam().input.c_str(), in);
    std::fflush(in);
    std::rewind(in);

    pid_t const pid = process::start({pause_program}, {"PATH=/usr/bin:/bin", "LC_ALL=C"}, fileno(in),
                                     fileno(out), fileno(out));
    auto const ending = process::wait(pid, 5s);
    EXPECT_EQ(ending.exit_status, 0);
    EXPECT_EQ(lseek(fileno(in), 0, SEEK_CUR), GetParam().taken);

    std::rewind(out);
    char shown[128] = {};
    std::size_t const length = std::fread(shown, 1, sizeof shown - 1, out);
    EXPECT_EQ(process::visible({shown, length}), process::visible(pause_message + "\n"));
    std::fclose(in);
    std::fclose(out);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Pause, AwayFromTerminal, testing::Values(
    Piped{"end_of_input", "",      0},
    Piped{"one_line_end", "\n",    1},
    Piped{"several_keys", "abc\n", 1}),
    [](auto const& info) { return std::string(info.param.name); });
// clang-format on

} // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (argc != 3 && !GTEST_FLAG_GET(list_tests)) {
        std::fprintf(stderr, "usage: %s [gtest options] PARITE PAUSE\n", argv[0]);
        return 2;
    }
    if (argc == 3) {
        parite = argv[1];
        pause_program = argv[2];
    }
    return RUN_ALL_TESTS();
}

/*
 * Runs commands and interactive shells on a pseudo-terminal and watches them from outside.
 * Terminal keeps both ends open: keys are written to the master and output is gathered from it
 * into shown_, while settings and flags are read through the slave. screen_text() turns the
 * gathered bytes into the text a user would see, and the helpers on /proc tell whether processes
 * of a group run, sleep or are stopped. Shell builds on these: it types a line, waits for the next
 * prompt and cuts the answer out of the screen. Most waits poll up to a deadline, and some return
 * nothing, so that the caller must check the result itself.
 */
#include "terminal.hpp"

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <pty.h>
#include <sstream>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <utmp.h>
#include <vector>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

bool ends_with(std::string_view text, std::string_view ending)
{
    // The size is compared first, as the subtraction would wrap round for a text shorter than the
    // ending.
    return text.size() >= ending.size() && text.substr(text.size() - ending.size()) == ending;
}

// The list borrows the strings of `words`, which must outlive it, and ends in the null pointer
// that execve needs.
std::vector<char const*> pointers(std::vector<std::string> const& words)
{
    std::vector<char const*> list;
    list.reserve(words.size() + 1);
    for (auto const& word : words) {
        list.push_back(word.c_str());
    }
    list.push_back(nullptr);
    return list;
}

// In the child, before exec: a process of a group of its own takes the
// foreground; it dies with the session.
void hand_foreground_away()
{
    pid_t const holder = fork();
    if (holder == 0) {
        setpgid(0, 0);
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        for (;;) {
            pause();
        }
    }
    // Parent and child both set the group, so it exists before tcsetpgrp whichever of them runs
    // first. Without this, the terminal could be offered to a group that is not there yet.
    setpgid(holder, holder);
    tcsetpgrp(STDIN_FILENO, holder);
}

} // namespace

// Gives settings a form that can be compared and read in a failure message: wait_for_settings()
// compares two of these texts.
std::string settings_text(termios const& settings)
{
    std::ostringstream text;
    text << std::hex << "iflag " << settings.c_iflag << " oflag " << settings.c_oflag << " cflag "
         << settings.c_cflag << " lflag " << settings.c_lflag << " cc";
    for (cc_t const c : settings.c_cc) {
        // cc_t is a character type: without the cast the stream would write raw control bytes
        // instead of numbers.
        text << ' ' << static_cast<unsigned>(c);
    }
    text << std::dec << " speed " << cfgetispeed(&settings) << '/' << cfgetospeed(&settings);
    return text.str();
}

// Draws the output on a small model of a screen: a list of lines and a cursor. Bytes overwrite
// what is under the cursor, so "ab\bX" gives "aX": the backspace moves from column 2 to 1, and X
// replaces b. Lines never wrap, and a column is one byte, so a UTF-8 letter of two bytes takes two
// columns.
std::string screen_text(std::string_view output)
{
    std::vector<std::string> lines(1);
    std::size_t row = 0;
    std::size_t column = 0;
    for (std::size_t at = 0; at < output.size(); ++at) {
        char const byte = output[at];
        if (byte == '\x1b' && at + 1 < output.size() && output[at + 1] == ']') {
            // A window title, to the bell or the string terminator: drawn nowhere.
            std::size_t const end = output.find_first_of("\x07\x1b", at + 2);
            // The sequence is cut off, perhaps because its rest has not arrived yet, so nothing
            // after its start is drawn.
            if (end == std::string_view::npos) {
                break;
            }
            // The string terminator is two bytes, escape and backslash, so one more is skipped
            // than for the bell.
            at = output[end] == '\x1b' ? end + 1 : end;
        } else if (byte == '\x1b' && at + 2 < output.size() &&
                   (output[at + 1] == '(' || output[at + 1] == ')')) {
            at += 2; // a character set chosen
        } else if (byte == '\x1b' && at + 1 < output.size() &&
                   (output[at + 1] == '=' || output[at + 1] == '>')) {
            at += 1; // the keypad's mode
        } else if (byte == '\x1b' && at + 1 < output.size() && output[at + 1] == '[') {
            // A control sequence runs to its first byte from '@' to '~', which says what it does.
            // What lies between is its parameters.
            std::size_t end = at + 2;
            while (end < output.size() && !(output[end] >= '@' && output[end] <= '~')) {
                ++end;
            }
            if (end == output.size()) {
                break;
            }
            std::size_t count = 0;
            for (char const digit : output.substr(at + 2, end - at - 2)) {
                // A byte that is no digit starts the number again, so the last parameter wins:
                // "1;5" gives 5. A missing or zero number then becomes 1, as in a plain "\x1b[C",
                // which moves by one column.
                count = digit >= '0' && digit <= '9' ? count * 10 + static_cast<std::size_t>(digit - '0') : 0;
            }
            count = std::max<std::size_t>(count, 1);
            if (output[end] == 'C') {
                // The cursor may go past the line's end. The line is filled with spaces only when
                // something is drawn there or when the output ends.
                column += count;
            } else if (output[end] == 'D') {
                // The column is unsigned, so a move past the left edge is held at 0 instead of
                // wrapping round.
                column -= std::min(column, count);
            } else if (output[end] == 'K' || output[end] == 'J') {
                // Erases from the cursor to the line's end. The minimum keeps resize from
                // lengthening a line that the cursor has already passed. 'J' drops the rows below
                // as well.
                lines[row].resize(std::min(lines[row].size(), column));
                if (output[end] == 'J') {
                    lines.resize(row + 1);
                }
            }
            at = end; // other controls (the cursor shown or hidden) draw nothing
        } else if (byte == '\r') {
            column = 0;
        } else if (byte == '\b') {
            column -= std::min<std::size_t>(column, 1);
        } else if (byte == '\n') {
            // Only the row changes: the return to column 0 comes from the '\r' that a terminal
            // normally puts before it. The row grows by one at a time, so one new line is enough.
            ++row;
            if (row == lines.size()) {
                lines.emplace_back();
            }
        } else {
            std::string& line = lines[row];
            // For "\x1b[3Cx" the column is 3 and the line is empty: it grows to four spaces, then
            // x replaces the last, giving "   x".
            if (line.size() <= column) {
                line.resize(column + 1, ' ');
            }
            line[column++] = byte;
        }
    }
    // A prompt whose last space was made by moving the cursor thus still ends in that space, which
    // the checks on endings need.
    if (lines[row].size() < column) {
        lines[row].resize(column, ' '); // the cursor's own line shows up to the cursor
    }
    // Appended piece by piece: GCC 11 at -O3 warns falsely (stringop-overread)
    // on a string literal chosen by ?: and added to a std::string.
    std::string text = lines.front();
    for (std::size_t i = 1; i < lines.size(); ++i) {
        text += '\n';
        text += lines[i];
    }
    return text;
}

namespace {

// Calls `each` with the id, name and state of each process of a group, but zombies.
template <typename Each> void for_each_in_group(pid_t group, Each each)
{
    for (auto const& entry : std::filesystem::directory_iterator("/proc")) {
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        // Entries that are no process have no such file to read, and a process may end between the
        // listing and the opening. Both are passed over.
        if (!std::getline(stat, line)) {
            continue;
        }
        // A command's name may itself hold spaces and brackets, so it runs from the first '(' to
        // the last ')': "12 (a) b) S 1 12" gives the name "a) b", and the fields start at S.
        std::size_t const name_from = line.find('(');
        std::size_t const name_to = line.rfind(')');
        if (name_from == std::string::npos || name_to == std::string::npos || name_to < name_from) {
            continue;
        }
        std::string const name = line.substr(name_from + 1, name_to - name_from - 1);
        // After the command's name: state, parent, group.
        std::istringstream fields(line.substr(name_to + 1));
        char state = 0;
        pid_t parent = 0;
        pid_t member_of = 0;
        // A zombie has ended and only waits to be collected, so group_gone() can succeed before
        // anyone has called wait() on the child.
        if (fields >> state >> parent >> member_of && member_of == group && state != 'Z') {
            each(static_cast<pid_t>(std::stol(entry.path().filename().string())), name, state);
        }
    }
}

template <typename Wanted> int count_in_group(pid_t group, Wanted wanted)
{
    int count = 0;
    for_each_in_group(group, [&](pid_t, std::string const&, char state) { count += wanted(state) ? 1 : 0; });
    return count;
}

// Waits until the check passes, looking again each millisecond; false past the limit.
template <typename Check> bool until(Check check, std::chrono::milliseconds limit)
{
    // The check comes before the first look at the clock, so it is made at least once, even with a
    // limit of zero.
    auto const deadline = std::chrono::steady_clock::now() + limit;
    while (!check()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// Waits until the first line of a file of the process's in /proc passes the
// check; false past the limit.
template <typename Check>
bool until_proc_shows(pid_t process, char const* file, Check check, std::chrono::milliseconds limit)
{
    return until(
        [&] {
            // Opened anew on each look, since the kernel makes the text when the file is read. If
            // the process is gone the line is empty, and the check must refuse that.
            std::ifstream shown("/proc/" + std::to_string(process) + "/" + file);
            std::string line;
            std::getline(shown, line);
            return check(line);
        },
        limit);
}

} // namespace

int running_in_group(pid_t group)
{
    return count_in_group(group, [](char) { return true; });
}

bool group_gone(pid_t group, std::chrono::milliseconds limit)
{
    return until([group] { return running_in_group(group) == 0; }, limit);
}

int stopped_in_group(pid_t group)
{
    // 'T' is the state of a process stopped by a signal such as SIGTSTP.
    return count_in_group(group, [](char state) { return state == 'T'; });
}

// Takes the count of read system calls, "syscr", from the process's io file. Gives -1 when the
// file cannot be read or lacks that entry.
long reads_made(pid_t process)
{
    std::ifstream io("/proc/" + std::to_string(process) + "/io");
    std::string name;
    long count = -1;
    while (io >> name >> count && name != "syscr:") {
    }
    return name == "syscr:" ? count : -1;
}

// `reads` is an earlier result of reads_made(). If the process ends meanwhile the count is -1,
// which is not above an earlier valid count, so the wait runs to its limit.
bool read_since(pid_t process, long reads, std::chrono::milliseconds limit)
{
    return until([process, reads] { return reads_made(process) > reads; }, limit);
}

bool none_stopped_in_group(pid_t group, std::chrono::milliseconds limit)
{
    return until([group] { return stopped_in_group(group) == 0; }, limit);
}

bool asleep(pid_t process, std::chrono::milliseconds limit)
{
    return until_proc_shows(
        process, "stat",
        [](std::string const& line) {
            std::size_t const name_to = line.rfind(')');
            // Tests the state right after the name, as in "12 (sh) S 1": S is a sleep that a
            // signal can interrupt, such as waiting for input.
            return name_to != std::string::npos && line.compare(name_to, 3, ") S") == 0;
        },
        limit);
}

bool in_a_timed_sleep(pid_t process, std::chrono::milliseconds limit)
{
    // wchan names the kernel function a process sleeps in, which tells a timed sleep from a wait
    // for input. asleep() cannot do so, as both show S.
    return until_proc_shows(
        process, "wchan", [](std::string const& line) { return line == "hrtimer_nanosleep"; }, limit);
}

// With `named` false it gives the processes of any other name. The kernel cuts a command's name to
// 15 characters, so a longer `name` matches none.
std::vector<pid_t> named_in_group(pid_t group, std::string const& name, bool named)
{
    std::vector<pid_t> found;
    for_each_in_group(group, [&](pid_t pid, std::string const& its_name, char) {
        if ((its_name == name) == named) {
            found.push_back(pid);
        }
    });
    return found;
}

// The test keeps the slave open as well. It can thus read the settings after the command has
// ended, and reading the master does not fail once the command closes its own copies.
Terminal::Terminal()
{
    if (openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0) {
        throw process::SetupError("test setup: openpty failed");
    }
}

Terminal::~Terminal()
{
    // hang_up() has already closed the master when it is -1.
    if (master_ >= 0) {
        close(master_);
    }
    close(slave_);
}

pid_t Terminal::start(process::Command const& command, process::Environment const& environment, Place place)
{
    // Built before the fork, so the child has only to pass them on.
    auto const argv = pointers(command);
    auto const envp = pointers(environment);
    pid_t const pid = fork();
    if (pid < 0) {
        throw process::SetupError("test setup: fork failed");
    }
    if (pid == 0) {
        // As process::start does: whatever the test runner was given, the
        // command meets every signal in its default state and none blocked.
        for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
            // Ignored signals stay ignored across exec. The call fails for SIGKILL and SIGSTOP,
            // which cannot be changed, and that does no harm.
            std::signal(signal_number, SIG_DFL);
        }
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        // A master left open in the child would keep the terminal alive after hang_up().
        close(master_);
        // Starts a new session with the slave as its controlling terminal and as stdin, stdout and
        // stderr. The child leads that session, so its pid is also its group's id.
        // hand_foreground_away() must come later, as it needs the terminal on stdin.
        login_tty(dup(slave_));
        rlimit const no_core{0, 0};
        // A command ended by a signal such as SIGQUIT leaves no core file behind.
        setrlimit(RLIMIT_CORE, &no_core);
        if (place == Place::background) {
            hand_foreground_away();
        }
        execve(argv[0], const_cast<char**>(argv.data()), const_cast<char**>(envp.data()));
        // Reached only when execve fails: the caller then sees exit status 127 rather than a
        // SetupError. _exit keeps the child from running the test runner's exit handlers or
        // flushing its copied buffers.
        _exit(127);
    }
    return pid;
}

void Terminal::set_settings(termios const& settings) const
{
    if (tcsetattr(slave_, TCSANOW, &settings) != 0) {
        throw process::SetupError("test setup: cannot set the terminal's settings");
    }
}

pid_t Terminal::foreground_group() const
{
    pid_t group = -1;
    // Asked through the master, because for the slave Linux answers only a process that has it as
    // its controlling terminal, which the test has not. The result stays -1 on failure.
    ioctl(master_, TIOCGPGRP, &group);
    return group;
}

// Closing the last master descriptor hangs the terminal up, and the kernel sends SIGHUP to the
// session's leader. The -1 tells the destructor not to close it again.
void Terminal::hang_up()
{
    close(master_);
    master_ = -1;
}

termios Terminal::settings() const
{
    termios now{};
    tcgetattr(slave_, &now);
    return now;
}

int Terminal::file_status_flags() const
{
    // These flags belong to the open file, which the child's stdin, stdout and stderr share
    // through dup and fork. A change such as O_NONBLOCK made by the command is therefore visible
    // here, and one made here reaches the command.
    return fcntl(slave_, F_GETFL);
}

void Terminal::set_file_status_flags(int flags) const
{
    if (fcntl(slave_, F_SETFL, flags) != 0) {
        throw process::SetupError("test setup: cannot set the terminal's flags");
    }
}

int Terminal::unread_input() const
{
    // Stays -1 when the call fails. In line mode Linux counts only finished lines.
    int count = -1;
    ioctl(slave_, FIONREAD, &count);
    return count;
}

void Terminal::type(std::string_view keys) const
{
    // The terminal treats the bytes as keys, so "\x03" interrupts where signals are on. A failed
    // assertion is recorded and leaves only this method: the caller goes on.
    ASSERT_EQ(write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
}

void Terminal::show_until(std::string_view ending, std::chrono::milliseconds limit, std::size_t past)
{
    auto const deadline = std::chrono::steady_clock::now() + limit;
    // The size test makes the ending lie wholly after the first `past` bytes, so an old match does
    // not count: with past 10 and an ending of 2 bytes, at least 12 must have come.
    while (!(ends_with(shown_, ending) && shown_.size() >= past + ending.size()) &&
           std::chrono::steady_clock::now() < deadline) {
        take_output(50);
    }
}

void Terminal::show_on_screen(std::string_view ending, std::chrono::milliseconds limit)
{
    auto const deadline = std::chrono::steady_clock::now() + limit;
    // Compares the drawn text, not the bytes, so escape sequences after the ending do not hide it.
    while (!ends_with(screen_text(shown_), ending) && std::chrono::steady_clock::now() < deadline) {
        take_output(50);
    }
}

std::string const& Terminal::shown()
{
    // Gathers until 100 ms pass without output. The reference is to the member itself, so it grows
    // with later output.
    while (take_output(100)) {
    }
    return shown_;
}

bool Terminal::wait_for_echo_off(std::chrono::milliseconds limit) const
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

void Terminal::wait_for_settings(termios const& settings, std::chrono::milliseconds limit) const
{
    auto const deadline = std::chrono::steady_clock::now() + limit;
    // Returns nothing at the limit either, so the caller compares the settings again to know.
    while (settings_text(this->settings()) != settings_text(settings) &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(2ms);
    }
}

bool Terminal::take_output(int wait_ms)
{
    pollfd ready{master_, POLLIN, 0};
    // False covers silence, failure and a closed terminal alike: poll passes over the -1 that
    // hang_up() leaves and just waits out the time.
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

process::Environment stand_in_environment(std::string const& pause_program, std::string const& term,
                                          process::Environment extra)
{
    // The pause program's own folder comes first on PATH, so it is found before the system's:
    // "/b/stand/pause" gives "PATH=/b/stand:/usr/bin:/bin". An empty `term` adds no TERM entry.
    extra.insert(extra.begin(),
                 {"PATH=" + std::filesystem::path(pause_program).parent_path().string() + ":/usr/bin:/bin",
                  "LC_ALL=C"});
    if (!term.empty()) {
        extra.push_back("TERM=" + term);
    }
    return extra;
}

Shell::Shell(Terminal& terminal, ShellKind const& kind, std::string const& parite,
             process::Environment environment)
    : terminal_(terminal), kind_(kind)
{
    // Checked here because a failed exec in the child would show only as status 127, after a long
    // wait for a prompt.
    if (access(kind.command.front().c_str(), X_OK) != 0) {
        throw process::SetupError("test setup: " + kind.command.front() + " is not installed");
    }
    // In the C locale fish and yash take a path's accented letters for
    // bytes of another charset: a clone in "Projets d'école" is one.
    std::replace(environment.begin(), environment.end(), std::string("LC_ALL=C"),
                 std::string("LC_ALL=C.UTF-8"));
    // A known prompt lets prompt_after() tell when the shell is ready for a line.
    environment.push_back("PS1=" + std::string(ready));
    environment.push_back("PARITE=" + parite);
    environment.push_back("ENV=/dev/null"); // no start-up file of the user's
    // A home, a history and settings folders of its own, which it may write
    // (bash trims its history file on exit, fish makes its folders and, in
    // the runtime folder or else in /tmp, a file of its own): never the user's.
    environment.push_back("HISTFILE=" + own_files_.file("history"));
    for (char const* const folder : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME",
                                     "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
        std::string const path = own_files_.file(folder);
        std::filesystem::create_directory(path);
        std::filesystem::permissions(path, std::filesystem::perms::owner_all); // as a runtime folder must be
        environment.push_back(std::string(folder).append("=").append(path));
    }
    pid_ = terminal.start(kind.command, environment);
    if (*kind.setup != '\0') {
        terminal.type(std::string(kind.setup) + "\r");
    }
    if (!prompt_after(0, 10s)) {
        throw process::SetupError(std::string("test setup: no prompt from ") + kind.name + ": " +
                                  process::visible(terminal.shown()));
    }
}

Shell::~Shell()
{
    // With the master closed nothing can be typed, and type() would record a failure; the hang-up
    // itself tells the shell to end. `terminal_` is a reference, so the Terminal must outlive the
    // shell.
    if (!terminal_.hung_up()) {
        terminal_.type("exit\r");
    }
    if (process::wait(pid_, 5s).timed_out) {
        kill(pid_, SIGKILL); // a shell that keeps a stopped job asks again
        process::wait(pid_, 5s);
    }
}

// `mark` is an earlier length of the output, and only what came after it is looked at. A mark of 0
// accepts any prompt at the end, as for the shell's first one.
bool Shell::prompt_after(std::size_t mark, std::chrono::milliseconds limit, bool line_typed)
{
    auto const deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        std::string_view const since = std::string_view(terminal_.shown_now()).substr(mark);
        std::string screen = screen_text(since);
        // A shell that redraws the line being typed draws its prompt again:
        // only a new line past it counts then.
        bool const after = mark == 0 || (line_typed ? screen.find('\n') != std::string::npos
                                                    : since.find(ready) != std::string::npos);
        // A shell may draw spaces past its prompt, as fish does to mark output without a line end.
        screen.erase(screen.find_last_not_of(' ') + 1);
        // Trailing spaces are cut and one is put back, so a prompt followed by extra spaces still
        // matches. Text typed after the prompt does not. On a blank screen the search gives npos,
        // and npos + 1 is 0, so all is erased.
        if (after && ends_with(screen + ' ', ready)) {
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        terminal_.show_more(20);
    }
}

std::string Shell::run(std::string const& line)
{
    // shown() first gathers late output of the line before, so that it falls ahead of the mark.
    // The result holds the echoed line, its output and the next prompt, or whatever had come by
    // the limit.
    std::size_t const mark = terminal_.shown().size();
    terminal_.type(line + "\r");
    prompt_after(mark, 5s, true);
    return terminal_.shown().substr(mark);
}

std::string Shell::settings_at_prompt()
{
    prompt_after(0);                    // escape sequences may follow it
    std::this_thread::sleep_for(200ms); // for the rest of the job to settle too
    return settings_text(terminal_.settings());
}

std::string Shell::stty()
{
    std::string const shown = screen_text(run(kind_.stty));
    // The last pair is taken, since the echo of the typed line may hold the same signs. If '<' is
    // missing, npos is the largest value and the comparison fails. Without a match the whole
    // screen is returned, to be seen in the test's message.
    std::size_t const from = shown.rfind('<');
    std::size_t const to = shown.rfind('>');
    return from < to && to != std::string::npos ? shown.substr(from + 1, to - from - 1) : shown;
}

std::string Shell::status()
{
    std::string const shown = screen_text(run(kind_.status));
    // Again the last match, past any echo. For "status=130" and a line end, the 7 characters of
    // "status=" are skipped and "130" is left.
    std::size_t const from = shown.rfind("status=");
    std::size_t const to = shown.find('\n', from);
    return from != std::string::npos && to != std::string::npos ? shown.substr(from + 7, to - from - 7)
                                                                : shown;
}

bool Shell::resume(pid_t job, std::chrono::milliseconds limit)
{
    terminal_.type(std::string(kind_.fg) + "\r");
    // The shell hands the job the terminal, then continues it.
    auto const deadline = std::chrono::steady_clock::now() + limit;
    // Both conditions are needed: the job may own the terminal while it is still stopped. `job` is
    // a group's id, and each of its processes must have left the stopped state.
    while (terminal_.foreground_group() != job || stopped_in_group(job) != 0) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        if (!terminal_.show_more(0)) {
            std::this_thread::sleep_for(100us);
        }
    }
    return true;
}

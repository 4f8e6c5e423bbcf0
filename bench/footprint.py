#!/usr/bin/env python3
"""Builds parite (bench preset: the default program plus the std::cin floor),
the plain C peer three ways and the C floor, checks that parite and the peers
give the dialogue of the table of texts, then prints side by side, for the
input 7 with a pause that waits for nothing: instructions executed
(callgrind, the program alone), stripped size, whole-run time and peak
resident memory, each as a ratio of parite to the peer; then the two long
inputs.

The programs run in a new shuffled order each round, and each run's time is
its own: the processor time the kernel charged to it and to the pause it
waited for. Times are compared round by round; a time target is missed only
when even the lower quartile of those ratios is beyond it."""

import os
import random
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
from pathlib import Path

SOURCE = Path(__file__).resolve().parent.parent
BENCH = SOURCE / "bench"
TEXTS = SOURCE / "src" / "texts.h"
BUILD = SOURCE / "build" / "bench"
# What the bench preset builds, measured as it is: the program, not its launcher.
PARITE = BUILD / "libexec" / "parite" / "parite"
CIN_FLOOR = BUILD / "bench" / "cin_floor"
WORK = BUILD / "footprint"
RUNS = 300
LONG_RUNS = 5
PLAIN_PATH = "/usr/bin:/bin"
WAITLESS_PAUSE = BENCH / "waitless_pause"
PEAK_MEMORY_PAUSE = BENCH / "peak_memory_pause"
PAUSE_STEP = "host::run_pause()"  # the function of parite's that runs the pause

# Each target, and what it was set from (x86_64, at 067b6d9; bench/README.md).
# Times the std::cin floor (94,000 instructions): what parite must add to it,
# 2,590 (the prompt, the stream set-up and std::endl's flushes 1,060,
# relocating its larger code 490, the pause run as glibc's system() runs it
# 890, 150 elsewhere), and 2,100 more, some 40 sigaction calls, for the care
# of job control that system() does not take. The script prints that split.
INSTRUCTIONS_TARGET = 1.05
# Times the static C peer, whose system() runs the pause by posix_spawn:
# C++'s start-up over C's, which parite cannot shed (the floors' difference,
# 0.07 ms, 4.0 to 4.4% of the peer's 1.7 ms run, most of which is starting
# the two sh), and 1% for the rest of its pause step. Running the pause by
# fork costs 3 to 5% more (the fork peer against the static one), so a pause
# step by fork meets it only within the spread.
TIME_TARGET = 1.05
# Times parite's own peak on the input 7: nothing is buffered beyond stdio's
# buffer, so the long inputs stay within the run-to-run spread of VmHWM
# (4%); holding the 10 million digits would add 9,766 KiB.
PEAK_GROWTH_TARGET = 1.10


def build():
    """The programs, by name: parite first, then its peers."""
    for step in (["cmake", "--preset", "bench"], ["cmake", "--build", str(BUILD), "-j"]):
        subprocess.run(step, cwd=SOURCE, check=True, stdout=subprocess.DEVNULL)
    WORK.mkdir(parents=True, exist_ok=True)
    peer = str(BENCH / "peer.c")
    c_static = WORK / "peer-static"
    c_fork = WORK / "peer-fork-static"
    c_dynamic = WORK / "peer-dynamic"
    c_floor = WORK / "c-floor"
    subprocess.run(["cc", "-O2", "-static", peer, "-o", str(c_static)], check=True)
    subprocess.run(["cc", "-O2", "-static", "-DRUN_PAUSE_BY_FORK", peer, "-o", str(c_fork)], check=True)
    subprocess.run(["cc", peer, "-o", str(c_dynamic)], check=True)  # as a user builds it
    subprocess.run(["cc", "-O2", "-static", str(BENCH / "c_floor.c"), "-o", str(c_floor)], check=True)
    return {
        "parite": PARITE,
        "std::cin floor": CIN_FLOOR,
        "C static -O2": c_static,
        "C fork -O2": c_fork,
        "C as built": c_dynamic,
        "C floor": c_floor,
    }


def texts():
    """The table's texts by name, read as src/texts.h has them: a line each."""
    found = dict(re.findall(r'^TEXT\((\w+), "([^"\\]*)"\)$', TEXTS.read_text(encoding="utf-8"), re.M))
    if not found:
        sys.exit(f"bench setup: no texts in {TEXTS}")
    return found


def check_dialogue(programs, input_file):
    """parite and its peers must all give the table's dialogue, or the
    comparison is not of the same work; the floors give a line of their own."""
    said = texts()
    expected = f"{said['prompt']}{said['odd']}\n\n".encode()
    for name, program in programs.items():
        if "floor" in name:
            continue
        with open(input_file, "rb") as stdin:
            shown = subprocess.run([str(program)], stdin=stdin, capture_output=True,
                                   env=environment(WAITLESS_PAUSE), check=True).stdout
        if shown != expected:
            sys.exit(f"bench setup: {name} gave {shown!r}, not the dialogue {expected!r}")


def environment(pause_dir, **extra):
    return {"PATH": f"{pause_dir}:{PLAIN_PATH}", "LC_ALL": "C", **extra}


def instructions(program, input_file, functions=()):
    """The instructions the program executes and, for each function named,
    those it executes with its callees (None where no symbol has the name)."""
    profile = WORK / "callgrind.out"
    with open(input_file, "rb") as stdin:
        run = subprocess.run(
            ["valgrind", "--tool=callgrind", f"--callgrind-out-file={profile}", str(program)],
            stdin=stdin, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
            env=environment(WAITLESS_PAUSE), check=True, text=True)
    total = int(re.search(r"Collected : (\d+)", run.stderr).group(1))
    found = {}
    if functions:
        annotated = subprocess.run(["callgrind_annotate", "--inclusive=yes", "--threshold=100", str(profile)],
                                   capture_output=True, check=True, text=True).stdout
        for function in functions:
            match = re.search(rf"^ *([\d,]+) \(.*?\) +\S*?:{re.escape(function)} \[", annotated, re.M)
            found[function] = int(match.group(1).replace(",", "")) if match else None
    return total, found


def instruction_reasons(programs, input_file):
    """Where parite's instructions above the floor go: the instruction
    target's reasons, measured again."""
    relocation = "_dl_relocate_static_pie"
    total, ours = instructions(programs["parite"], input_file, ("main", PAUSE_STEP, relocation))
    floor_total, floor = instructions(programs["std::cin floor"], input_file, ("main", relocation))
    _, peer = instructions(programs["C static -O2"], input_file, ("system",))
    if None in (*ours.values(), *floor.values(), *peer.values()):
        return "the instruction target's reasons: not measured, a function was not found by its name"
    above = total - floor_total
    pause = ours[PAUSE_STEP]
    dialogue = ours["main"] - pause - floor["main"]
    relocated = ours[relocation] - floor[relocation]
    return (f"the instruction target's reasons: parite above the floor {above:,}: the pause step {pause:,}, "
            f"the rest of main beyond the floor's {dialogue:,}, relocating the larger code {relocated:,}, "
            f"elsewhere {above - pause - dialogue - relocated:,}; the static C peer's system() {peer['system']:,}")


def stripped_size(program):
    copy = WORK / f"stripped-{program.name}"
    shutil.copyfile(program, copy)
    subprocess.run(["strip", str(copy)], check=True)
    return copy.stat().st_size


def peak_kib(program, input_file):
    """The program's VmHWM as its pause sees it; the floor runs no pause."""
    with tempfile.NamedTemporaryFile("r") as log, open(input_file, "rb") as stdin:
        subprocess.run([str(program)], stdin=stdin, stdout=subprocess.DEVNULL,
                       env=environment(PEAK_MEMORY_PAUSE, PEAK_LOG=log.name), check=True)
        reported = log.read().split()
        return int(reported[0]) if reported else None


def run_ms(program, input_file, env):
    """User and system time of one run, the pause it waited for included."""
    with open(input_file, "rb") as stdin:
        pid = os.posix_spawn(str(program), [str(program)], env, file_actions=[
            (os.POSIX_SPAWN_DUP2, stdin.fileno(), 0),
            (os.POSIX_SPAWN_OPEN, 1, os.devnull, os.O_WRONLY, 0)])
        _, status, usage = os.wait4(pid, 0)
    if os.waitstatus_to_exitcode(status) != 0:
        raise RuntimeError(f"{program} ended with wait status {status}")
    return (usage.ru_utime + usage.ru_stime) * 1000


def run_times_ms(programs, input_file, rounds):
    """Each program's time in each round; the order is shuffled every round,
    so that no program always runs first, or right after the same one."""
    times = {program: [] for program in programs}
    env = environment(WAITLESS_PAUSE)
    order = list(programs)
    for _ in range(rounds):
        random.shuffle(order)
        for program in order:
            times[program].append(run_ms(program, input_file, env))
    return times


class Spread:
    """The median of a sample and its quartiles."""

    def __init__(self, values):
        self.low, self.median, self.high = statistics.quantiles(values, n=4)

    def quartiles(self):
        return f"{self.low:.2f}-{self.high:.2f}"

    def __str__(self):
        return f"{self.median:.2f}x ({self.quartiles()})"


def ratios(ours, theirs):
    return Spread([a / b for a, b in zip(ours, theirs)])


def write_inputs():
    seven = WORK / "seven.txt"
    seven.write_bytes(b"7\n")
    white = WORK / "white_space_200mb.txt"
    if not white.exists() or white.stat().st_size != 200_000_002:
        with open(white, "wb") as out:
            chunk = b" \t\n\v\f\r" * (1_000_000 // 6) + b"  \t\n"
            for _ in range(200):
                out.write(chunk)
            out.write(b"7\n")
    digits = WORK / "ten_million_digits.txt"
    digits.write_bytes(b"3" * 10_000_000 + b"\n")
    return seven, white, digits


def show(value):
    if value is None:
        return "-"
    return f"{value:,}" if isinstance(value, int) else f"{value:,.2f}"


def table_row(name, values, names, ratio_cells=None):
    """One row of values and, below it, parite's ratio to each peer."""
    cells = "".join(f"{show(values[n]):>16}" for n in names)
    ours = values[names[0]]
    if ratio_cells is None:
        ratio_cells = {n: f"{ours / values[n]:.2f}x" for n in names[1:] if values[n] is not None}
    shown = "".join(f"{ratio_cells.get(n, ''):>16}" for n in names)
    return f"{name:<28}{cells}\n{'  parite / peer':<28}{shown}"


def verdict(ratio, target, peer):
    met = ratio <= target
    return met, f"target: parite <= {target}x the {peer}: {ratio:.2f}x, {'meets' if met else 'MISSES'}"


def spread_verdict(spread, target, peer):
    """Missed only when the ratio is beyond the target by more than its spread."""
    if spread.median <= target:
        said = "meets"
    elif spread.low <= target:
        said = "meets within the spread"
    else:
        said = "MISSES"
    return said != "MISSES", f"target: parite <= {target}x the {peer}: {spread}, {said}"


def main():
    programs = build()
    names = list(programs)
    parite = programs["parite"]
    seven, white, digits = write_inputs()
    check_dialogue(programs, seven)

    counted = {n: instructions(p, seven)[0] for n, p in programs.items()}
    sizes = {n: stripped_size(p) for n, p in programs.items()}
    times = run_times_ms(list(programs.values()), seven, RUNS)
    timed = {n: statistics.median(times[p]) for n, p in programs.items()}
    time_ratios = {n: ratios(times[parite], times[p]) for n, p in list(programs.items())[1:]}
    peaks = {n: peak_kib(p, seven) for n, p in programs.items()}

    print(f"{'input 7':<28}" + "".join(f"{n:>16}" for n in names))
    print(table_row("instructions", counted, names))
    print(table_row("stripped size (bytes)", sizes, names))
    print(table_row(f"median CPU ms ({RUNS} rounds)", timed, names,
                    {n: f"{r.median:.2f}x" for n, r in time_ratios.items()}))
    print(f"{'  its quartiles':<28}" + "".join(
        f"{time_ratios[n].quartiles() if n in time_ratios else '':>16}" for n in names))
    print(table_row("peak memory (KiB)", peaks, names))
    print()
    ok_instructions, line = verdict(counted["parite"] / counted["std::cin floor"], INSTRUCTIONS_TARGET,
                                    "std::cin floor in instructions")
    print(line)
    print(instruction_reasons(programs, seven))
    ok_time, line = spread_verdict(time_ratios["C static -O2"], TIME_TARGET,
                                   "static C peer in run time, median (quartiles)")
    print(line)
    print(f"against the static C peer that runs the pause by fork, as parite does: {time_ratios['C fork -O2']}")
    start_up = statistics.median(a - b for a, b in zip(times[programs["std::cin floor"]], times[programs["C floor"]]))
    print(f"the time target's reasons: C++'s start-up over C's, the floors' difference, {start_up:.3f} ms, "
          f"{start_up / timed['C static -O2']:.1%} of the static C peer's run; the pause by fork instead of "
          f"posix_spawn, the fork peer against the static one, {ratios(times[programs['C fork -O2']], times[programs['C static -O2']])}")
    ok = ok_instructions and ok_time

    print()
    for name, input_file in (("200 MB of white space", white), ("10 million digits", digits)):
        peak = peak_kib(parite, input_file)
        met = peak <= PEAK_GROWTH_TARGET * peaks["parite"]
        print(f"{'long input: ' + name:<40} parite peak {peak:>7,} KiB   target <= {PEAK_GROWTH_TARGET}x "
              f"its {peaks['parite']:,} KiB on the input 7: {'meets' if met else 'MISSES'}")
        ok &= met
    c_static = programs["C static -O2"]
    long_times = run_times_ms([parite, c_static], white, LONG_RUNS)
    print(f"{'long input: 200 MB of white space':<40} median CPU: parite "
          f"{statistics.median(long_times[parite]):,.0f} ms, C static {statistics.median(long_times[c_static]):,.0f} ms "
          f"({ratios(long_times[parite], long_times[c_static])})")
    print("  (the synced std::cin takes each byte through stdio one call at a time; "
          "scanf skips white space inside stdio's buffer)")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())

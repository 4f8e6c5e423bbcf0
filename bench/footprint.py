#!/usr/bin/env python3
"""Builds parite (default preset) and the plain C peer, then prints, side by
side, what each costs for the input 7: instructions executed (callgrind, the
program alone), peak resident memory, and whole-run time; and parite's peak
memory on two long inputs."""

import os
import re
import subprocess
import sys
import tempfile
import time
from pathlib import Path

SOURCE = Path(__file__).resolve().parent.parent
BENCH = SOURCE / "bench"
BUILD = SOURCE / "build" / "bench"
RUNS = 300
PLAIN_PATH = "/usr/bin:/bin"


def build():
    subprocess.run(["cmake", "--preset", "default"], cwd=SOURCE, check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", "--preset", "default"], cwd=SOURCE, check=True, stdout=subprocess.DEVNULL)
    BUILD.mkdir(parents=True, exist_ok=True)
    peer = BUILD / "peer"
    subprocess.run(["cc", str(BENCH / "peer.c"), "-o", str(peer)], check=True)
    return SOURCE / "build" / "default" / "parite", peer


def environment(pause_dir, **extra):
    return {"PATH": f"{pause_dir}:{PLAIN_PATH}", "LC_ALL": "C", **extra}


def instructions(program, input_file):
    with open(input_file, "rb") as stdin:
        run = subprocess.run(
            ["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null", str(program)],
            stdin=stdin, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
            env=environment(BENCH / "noop"), check=True, text=True)
    return int(re.search(r"Collected : (\d+)", run.stderr).group(1))


def peak_kib(program, input_file):
    with tempfile.NamedTemporaryFile("r") as log, open(input_file, "rb") as stdin:
        subprocess.run([str(program)], stdin=stdin, stdout=subprocess.DEVNULL,
                       env=environment(BENCH / "peak", PEAK_LOG=log.name), check=True)
        return int(log.read().split()[0])


def mean_run_seconds(programs, input_file):
    """Runs the programs in turn, RUNS times each, so that both meet the same machine."""
    totals = {program: 0.0 for program in programs}
    env = environment(BENCH / "noop")
    for _ in range(RUNS):
        for program in programs:
            with open(input_file, "rb") as stdin:
                start = time.perf_counter()
                subprocess.run([str(program)], stdin=stdin, stdout=subprocess.DEVNULL, env=env, check=True)
                totals[program] += time.perf_counter() - start
    return {program: total / RUNS for program, total in totals.items()}


def write_inputs():
    seven = BUILD / "seven.txt"
    seven.write_bytes(b"7\n")
    white = BUILD / "white_space_200mb.txt"
    if not white.exists() or white.stat().st_size != 200_000_002:
        with open(white, "wb") as out:
            chunk = b" \t\n\v\f\r" * (1_000_000 // 6) + b"  \t\n"
            for _ in range(200):
                out.write(chunk)
            out.write(b"7\n")
    digits = BUILD / "ten_million_digits.txt"
    digits.write_bytes(b"3" * 10_000_000 + b"\n")
    return seven, white, digits


def row(name, ours, peer, target=None):
    ratio = ours / peer
    shape = ",d" if isinstance(ours, int) else ",.2f"
    line = f"{name:<26}{ours:>15{shape}}{peer:>15{shape}}{ratio:>8.2f}x"
    if target is None:
        print(line)
        return True
    print(f"{line}   <= {target}x  {'meets' if ratio <= target else 'MISSES'}")
    return ratio <= target


def main():
    parite, peer = build()
    seven, white, digits = write_inputs()

    print(f"{'input 7':<26}{'parite':>15}{'C peer':>15}{'ratio':>9}   target")
    ok = row("instructions", instructions(parite, seven), instructions(peer, seven), 1.0)
    ok &= row("peak memory (KiB)", peak_kib(parite, seven), peak_kib(peer, seven), 1.1)
    times = mean_run_seconds([parite, peer], seven)
    row(f"whole run (ms, {RUNS} runs)", times[parite] * 1000, times[peer] * 1000)

    print()
    for name, input_file in (("200 MB of white space", white), ("10 million digits", digits)):
        peak = peak_kib(parite, input_file)
        verdict = "meets" if peak < 8192 else "MISSES"
        print(f"{'long input: ' + name:<40} peak {peak:>7,} KiB   < 8192 KiB  {verdict}")
        ok &= peak < 8192
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())

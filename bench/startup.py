#!/usr/bin/env python3
"""Start-up to the first drawn frame: lorvans (rules screen) against a minimal
Qt Widgets window, both measured in the same run, alternating, as wall time of
the whole process (each leaves right after its first paint).

Also the resident memory (peak and at exit) of each process at its first frame.
On xcb the run needs an X server (scripts/bench starts Xvfb for it).

usage: startup.py BUILD_DIR [--runs N] [--platform offscreen|xcb]"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time


def measure(cmd, env, runs, peaks=None):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        proc = subprocess.Popen(cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        _, status, usage = os.wait4(proc.pid, 0)
        elapsed = time.perf_counter() - start
        code = os.waitstatus_to_exitcode(status)
        if code != 0:
            sys.exit(f"{cmd[0]} exited with {code}")
        times.append(elapsed)
        if peaks is not None:
            peaks.append(usage.ru_maxrss / 1024)  # KiB to MiB
    return times


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build_dir")
    parser.add_argument("--runs", type=int, default=20)
    parser.add_argument("--platform", default=None)
    args = parser.parse_args()
    build = os.path.abspath(args.build_dir)
    lorvans = [os.path.join(build, "bin", "lorvans")]
    minimal = [os.path.join(build, "bench", "bench_minimal_window")]
    with tempfile.TemporaryDirectory() as tmp:
        env = dict(os.environ)
        if args.platform:
            env["QT_QPA_PLATFORM"] = args.platform
        env.setdefault("QT_QPA_PLATFORM", "offscreen")
        env["LORVANS_EXIT_AFTER_FIRST_FRAME"] = "1"
        env["LORVANS_SETTINGS_FILE"] = os.path.join(tmp, "settings.json")
        env["XDG_RUNTIME_DIR"] = tmp
        # Warm the file cache for both before measuring.
        measure(lorvans, env, 2)
        measure(minimal, env, 2)
        app_times, base_times, app_peaks, base_peaks = [], [], [], []
        for _ in range(args.runs):
            app_times += measure(lorvans, env, 1, app_peaks)
            base_times += measure(minimal, env, 1, base_peaks)
    app_ms = statistics.median(app_times) * 1000
    base_ms = statistics.median(base_times) * 1000
    print(f"platform: {env['QT_QPA_PLATFORM']}, runs: {args.runs} each, medians")
    print(f"minimal Qt window: {base_ms:.1f} ms")
    print(f"lorvans (rules):   {app_ms:.1f} ms")
    print(f"ratio: {app_ms / base_ms:.2f} (goal <= 1.50)")
    app_mb, base_mb = statistics.median(app_peaks), statistics.median(base_peaks)
    print(f"peak resident at the first frame: minimal {base_mb:.1f} MB, lorvans {app_mb:.1f} MB, "
          f"difference {app_mb - base_mb:.1f} MB (goal <= 15)")


if __name__ == "__main__":
    main()

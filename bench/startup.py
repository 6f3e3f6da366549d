#!/usr/bin/env python3
"""Start-up to the first drawn frame: lorvans (rules screen) against a minimal
Qt Widgets window, both measured in the same run, alternating, as wall time of
the whole process (each leaves right after its first paint).

Also the resident memory (peak and at exit) of each process at its first frame.
On xcb the run needs an X server (scripts/bench starts Xvfb for it).

Two floors are measured beside them, for what the goal's residue is made of: the minimal
window with a title and a paragraph in the first screen's fonts (--text: what words cost), and
that window opening the libraries the application library links that the minimal window does
not (QtNetwork and what it brings) where the host opens the app library.

usage: startup.py BUILD_DIR [--runs N] [--platform offscreen|xcb]"""
import argparse
import os
import re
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


def libraries(path):
    """The shared libraries a program or library loads, by path (ldd)."""
    out = subprocess.run(["ldd", path], capture_output=True, text=True, check=True).stdout
    return {m.group(1) for m in re.finditer(r"=> (/\S+)", out)}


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
        # The libraries the app library brings that the minimal window does not load.
        app_library = os.path.join(build, "bin", "data", "app.so")
        extra = sorted(libraries(app_library) - libraries(minimal[0]))
        with_text = minimal + ["--text"]
        with_libs = with_text + [f"--load={lib}" for lib in extra]
        # Warm the file cache for all before measuring.
        measure(lorvans, env, 2)
        measure(minimal, env, 2)
        measure(with_libs, env, 2)
        app_times, base_times, app_peaks, base_peaks = [], [], [], []
        text_times, libs_times, text_peaks, libs_peaks = [], [], [], []
        for _ in range(args.runs):
            app_times += measure(lorvans, env, 1, app_peaks)
            base_times += measure(minimal, env, 1, base_peaks)
            text_times += measure(with_text, env, 1, text_peaks)
            libs_times += measure(with_libs, env, 1, libs_peaks)
    app_ms = statistics.median(app_times) * 1000
    base_ms = statistics.median(base_times) * 1000
    text_ms = statistics.median(text_times) * 1000
    libs_ms = statistics.median(libs_times) * 1000
    platform = env["QT_QPA_PLATFORM"]
    # The goals: a desktop session (bus and keyring running) pays the bus in both programs.
    goal = 1.2 if platform == "offscreen" or not os.environ.get("DBUS_SESSION_BUS_ADDRESS") else 1.15
    print(f"platform: {platform}, runs: {args.runs} each, medians")
    print(f"minimal Qt window: {base_ms:.1f} ms")
    print(f"lorvans (rules):   {app_ms:.1f} ms")
    print(f"ratio: {app_ms / base_ms:.2f} (goal <= {goal:.2f})")
    print(f"floor, the minimal window with text:            {text_ms:.1f} ms, {text_ms / base_ms:.2f} of the minimal window")
    print(f"floor, with text and the app's {len(extra)} libraries more: {libs_ms:.1f} ms, {libs_ms / base_ms:.2f}; "
          f"lorvans against it {app_ms / libs_ms:.2f}")
    app_mb, base_mb = statistics.median(app_peaks), statistics.median(base_peaks)
    text_mb, libs_mb = statistics.median(text_peaks), statistics.median(libs_peaks)
    print(f"peak resident at the first frame: minimal {base_mb:.1f} MB, lorvans {app_mb:.1f} MB, "
          f"difference {app_mb - base_mb:.1f} MB (goal <= 8)")
    print(f"peak resident of the floors: with text {text_mb:.1f} MB ({text_mb - base_mb:+.1f}), "
          f"and the libraries {libs_mb:.1f} MB ({libs_mb - base_mb:+.1f})")


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Answer delay of the program on the unit's line: from a frame's last byte
leaving the simulator (its --frame-log) to the answer's last byte arriving
back (its --host-log with --host-log-clock), for the answers whose arrival
lies between FROM and TO (CLOCK_MONOTONIC seconds). Prints
"COUNT MEDIAN_MS P99_MS".
Usage: answer_delay.py FRAME_LOG HOST_LOG FROM TO"""
import bisect
import sys


def main():
    frame_log, host_log, start, end = sys.argv[1], sys.argv[2], float(sys.argv[3]), float(sys.argv[4])
    with open(frame_log) as f:
        sent = [float(line) for line in f if line.strip()]
    delays = []
    with open(host_log) as f:
        for line in f:
            if line.startswith('#'):
                continue
            t = float(line.split()[-1])
            if not start <= t <= end:
                continue
            k = bisect.bisect_right(sent, t)
            if k > 0:
                delays.append((t - sent[k - 1]) * 1000.0)
    if not delays:
        print("0 - -")
        return
    delays.sort()
    p99 = delays[min(len(delays) - 1, int(len(delays) * 0.99))]
    print(f"{len(delays)} {delays[len(delays) // 2]:.2f} {p99:.2f}")


main()

#!/usr/bin/env python3
"""timed_run.py OUTPUT COMMAND...: runs COMMAND once with its standard output
in the file OUTPUT and prints "wall cpu": seconds of wall time and of
processor time (user + system, every thread). /usr/bin/time rounds to 10 ms,
coarser than the runs it would time.
Exit status 1 ("nothing found" for grep and kivra-outline) counts as a run."""
import os
import sys
import time


def main():
    if len(sys.argv) < 3:
        sys.exit("usage: timed_run.py OUTPUT COMMAND...")
    output, command = sys.argv[1], sys.argv[2:]
    fd = os.open(output, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)
    start = time.perf_counter()
    pid = os.posix_spawnp(command[0], command, os.environ,
                          file_actions=[(os.POSIX_SPAWN_DUP2, fd, 1)])
    _, status, usage = os.wait4(pid, 0)
    wall = time.perf_counter() - start
    os.close(fd)
    code = os.waitstatus_to_exitcode(status)
    if code not in (0, 1):
        sys.exit(f"{command[0]} failed (status {code})")
    print(f"{wall:.4f} {usage.ru_utime + usage.ru_stime:.4f}")


main()

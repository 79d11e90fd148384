"""Runs a command as from a disc: run under `unshare --mount --propagation
unchanged`, it binds FOLDER over itself read-only (and noexec with --noexec),
seen only by the command and what it starts, then executes the command. The
mount goes with the last process of that mount namespace.
Usage: read_only_medium.py [--noexec] FOLDER COMMAND..."""

import os
import sys

from without_packages import MS_BIND, keep_mounts_here, mount

MS_RDONLY = 1
MS_NOEXEC = 8
MS_REMOUNT = 32


def main():
    args = sys.argv[1:]
    flags = MS_RDONLY
    if args[0] == "--noexec":
        flags |= MS_NOEXEC
        args = args[1:]
    folder, command = args[0], args[1:]
    keep_mounts_here()
    mount(folder, folder, None, MS_BIND)
    mount(None, folder, None, MS_REMOUNT | MS_BIND | flags)
    os.execvp(command[0], command)


if __name__ == "__main__":
    main()

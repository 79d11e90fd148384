"""Starts a bundled launcher as on a machine without the packages that its
bundle brings: run under `unshare --mount --propagation unchanged`, it hides
the system's copy of every bundled library that no library of the system itself
needs, Qt's folder and the font folders, then executes the launcher, or the
command given after it. The system copies become empty files, so that a load of
any of them fails at once.
Usage: without_packages.py LAUNCHER [COMMAND...]"""

import ctypes
import ctypes.util
import errno
import os
import subprocess
import sys

MS_BIND = 4096
MS_REC = 16384
MS_PRIVATE = 1 << 18
EMPTIED = ["/usr/lib/x86_64-linux-gnu/qt6", "/usr/share/fonts", "/usr/local/share/fonts"]


def resolved(binary):
    """What the loader makes of each needed library: name -> path."""
    out = subprocess.run(["ldd", binary], stdout=subprocess.PIPE, check=True).stdout
    out = out.decode(errors="surrogateescape")
    return {fields[0]: fields[2] for fields in (line.split() for line in out.splitlines())
            if len(fields) >= 3 and fields[1] == "=>" and fields[2].startswith("/")}


def hidden_libraries(launcher):
    """System copies of the bundled libraries that no library of the system needs."""
    bundle = os.path.join(os.path.dirname(launcher), ".videolectures")
    bundled = set(os.listdir(os.path.join(bundle, "lib")))
    plugins = os.path.join(bundle, "plugins")
    binaries = [launcher] + [os.path.join(d, f) for d, _, files in os.walk(plugins) for f in files]
    system = {name: path for b in binaries for name, path in resolved(b).items()
              if name not in bundled}
    kept = set(system)
    for path in system.values():
        kept.update(resolved(path))
    cache = subprocess.run(["/sbin/ldconfig", "-p"], stdout=subprocess.PIPE, check=True).stdout
    cache = cache.decode(errors="surrogateescape")
    hidden = set()
    for line in cache.splitlines():
        fields = line.split()
        if fields and fields[0] in bundled - kept:
            hidden.add(os.path.realpath(fields[-1]))
    return sorted(hidden)


def mount(source, target, fstype, flags):
    libc = ctypes.CDLL(ctypes.util.find_library("c"), use_errno=True)
    if libc.mount(source and source.encode(), target.encode(), fstype and fstype.encode(), flags, None):
        error = ctypes.get_errno()
        raise OSError(error, "mount on %s: %s" % (target, os.strerror(error)))


def mount_points():
    """The mount points below our root, from the top down."""
    with open("/proc/self/mountinfo", "rb") as f:
        points = [line.split()[4].decode(errors="surrogateescape") for line in f]
    return sorted(set(points), key=len)


def keep_mounts_here():
    """Makes sure that no mount of ours shows outside this namespace, where
    the system's mounts may be shared with it."""
    try:
        mount(None, "/", None, MS_REC | MS_PRIVATE)
        return
    except OSError as e:
        if e.errno != errno.EINVAL:
            raise
    # A chroot: its "/" is a folder, no mount point, and the mount that holds it
    # lies outside and cannot be made private. So the whole tree is bound again
    # over a mount of ours made private first, that bind made private too, and
    # that becomes the root.
    cwd = os.getcwd()
    for point in mount_points():
        if point == "/":
            continue
        mount(None, point, None, MS_PRIVATE)
        mount("/", point, None, MS_BIND | MS_REC)
        mount(None, point, None, MS_REC | MS_PRIVATE)
        os.chroot(point)
        os.chdir(cwd)
        return
    raise RuntimeError("no mount point in this root to bind a private copy of it over")


def main():
    launcher = sys.argv[1]
    command = sys.argv[2:] or [launcher]
    keep_mounts_here()
    for path in hidden_libraries(launcher):
        mount("/dev/null", path, None, MS_BIND)
    for folder in EMPTIED:
        if os.path.isdir(folder):
            mount("none", folder, "tmpfs", 0)
    os.execvp(command[0], command)


if __name__ == "__main__":
    main()

"""The Linux process of a Windows program that runs under wine."""
import os


def find_program(prefix, exe, *args):
    """The pid of the program `exe` (a file name, bytes) running in the wine
    prefix `prefix` with the arguments `args` (bytes, in order), or None.
    wine starts a program apart from its parent (no parent link to follow),
    so it is known by its prefix, exe and arguments; tests that share a
    prefix give arguments of their own."""
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open("/proc/%s/cmdline" % pid, "rb") as f:
                words = f.read().split(b"\0")
            with open("/proc/%s/environ" % pid, "rb") as f:
                env = f.read().split(b"\0")
        except OSError:
            continue
        if (words and words[0].endswith(exe) and words[1:1 + len(args)] == list(args)
                and ("WINEPREFIX=" + prefix).encode() in env):
            return int(pid)
    return None

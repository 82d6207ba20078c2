#!/usr/bin/env python3
# A tree <levels> folders deep: each level holds a small file, a folder "b"
# with one file, and the next level "a" (walked before "b", so every walk
# climbs back through the whole chain). Paths pass PATH_MAX: made name by name.
# Usage: bench/make_deep_tree.py <folder> <levels>
import os, sys

root, levels = sys.argv[1], int(sys.argv[2])
os.makedirs(root, exist_ok=True)
fd = os.open(root, os.O_RDONLY | os.O_DIRECTORY)
for level in range(levels):
    with open(os.open("f.dat", os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644, dir_fd=fd), "wb") as f:
        f.write(b"level %d\n" % level)
    os.mkdir("b", dir_fd=fd)
    with open(os.open("b/g.dat", os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644, dir_fd=fd), "wb") as f:
        f.write(b"beside\n")
    os.mkdir("a", dir_fd=fd)
    below = os.open("a", os.O_RDONLY | os.O_DIRECTORY, dir_fd=fd)
    os.close(fd)
    fd = below
os.close(fd)

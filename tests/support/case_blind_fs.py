#!/usr/bin/env python3
"""A passthrough FUSE file system whose names are found in either letter case.

Usage: case_blind_fs.py SOURCE MOUNTPOINT

Mounts SOURCE at MOUNTPOINT in the foreground until unmounted or sent
SIGTERM. A name is looked up as it stands, else as the one entry of its
folder that matches it letter case aside, as a vfat or exFAT stick does.
Inode numbers are the source's, so every spelling of a name is one file.
"""
import errno
import os
import sys

try:  # Debian's python3-fusepy names its module so
    from fusepy import FUSE, FuseOSError, Operations
except ImportError:
    from fuse import FUSE, FuseOSError, Operations


class CaseBlind(Operations):
    def __init__(self, root):
        self.root = os.path.realpath(root)

    def _real(self, path):
        real = self.root
        for part in [p for p in path.split("/") if p]:
            candidate = os.path.join(real, part)
            if not os.path.lexists(candidate) and os.path.isdir(real):
                folded = part.casefold()
                for entry in os.listdir(real):
                    if entry.casefold() == folded:
                        candidate = os.path.join(real, entry)
                        break
            real = candidate
        return real

    def getattr(self, path, fh=None):
        st = os.lstat(self._real(path))
        keys = ("st_mode", "st_ino", "st_nlink", "st_uid", "st_gid", "st_size",
                "st_atime", "st_mtime", "st_ctime")
        return {key: getattr(st, key) for key in keys}

    def readdir(self, path, fh):
        return [".", ".."] + os.listdir(self._real(path))

    def readlink(self, path):
        return os.readlink(self._real(path))

    def access(self, path, mode):
        if not os.access(self._real(path), mode):
            raise FuseOSError(errno.EACCES)

    def open(self, path, flags):
        return os.open(self._real(path), flags)

    def create(self, path, mode, fi=None):
        return os.open(self._real(path), os.O_WRONLY | os.O_CREAT | os.O_EXCL, mode)

    def read(self, path, size, offset, fh):
        return os.pread(fh, size, offset)

    def write(self, path, data, offset, fh):
        return os.pwrite(fh, data, offset)

    def truncate(self, path, length, fh=None):
        os.truncate(self._real(path), length)

    def flush(self, path, fh):
        return 0

    def fsync(self, path, datasync, fh):
        os.fsync(fh)
        return 0

    def fsyncdir(self, path, datasync, fh):
        return 0

    def release(self, path, fh):
        os.close(fh)
        return 0

    def chmod(self, path, mode):
        os.chmod(self._real(path), mode)

    def chown(self, path, uid, gid):
        os.chown(self._real(path), uid, gid)

    def utimens(self, path, times=None):
        os.utime(self._real(path), times)

    def mkdir(self, path, mode):
        os.mkdir(self._real(path), mode)

    def rmdir(self, path):
        os.rmdir(self._real(path))

    def unlink(self, path):
        os.unlink(self._real(path))

    def rename(self, old, new):
        os.rename(self._real(old), self._real(new))

    def link(self, target, name):
        os.link(self._real(name), self._real(target))

    def symlink(self, name, target):
        os.symlink(target, self._real(name))

    def statfs(self, path):
        sv = os.statvfs(self._real(path))
        keys = ("f_bavail", "f_bfree", "f_blocks", "f_bsize", "f_favail", "f_ffree",
                "f_files", "f_flag", "f_frsize", "f_namemax")
        return {key: getattr(sv, key) for key in keys}


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    FUSE(CaseBlind(sys.argv[1]), sys.argv[2], foreground=True, use_ino=True)


if __name__ == "__main__":
    main()

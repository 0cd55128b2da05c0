// A library preloaded into a program under test: it appends each file-system
// call that changes a file or a folder to the file KINROLL_CALL_LOG names,
// with its arguments and, for a write, the bytes, so that the states a power
// cut could leave can be built from it (crash_states.h). Only calls that
// succeeded are logged: a failed one changed nothing.
//
// Files and folders are named by inode, so that the log needs no descriptor
// table: a path argument by the inode of its folder and its last component.
// One record a call, a line of space-separated fields, then for a write the
// bytes and a line end:
//   create FOLDER NAME INODE UID GID MODE    (an open or mkstemp that made the name)
//   anonymous INODE UID GID MODE             (an O_TMPFILE)
//   truncate INODE SIZE
//   write INODE OFFSET LENGTH                (regular files only)
//   allocate INODE SIZE                      (the size a fallocate left)
//   sync INODE                               (fsync or fdatasync)
//   sync-all
//   rename FOLDER NAME FOLDER NAME
//   unlink FOLDER NAME
//   link FOLDER NAME INODE
//   meta INODE UID GID MODE                  (after a chmod, chown or ACL change)
// A name is escaped as %XX for every byte that is not printable ASCII, and '%'.
// A call this library does not see (a stdio stream's write, copy_file_range)
// is caught by the test's check that the log brings the folder it recorded
// to what the program left.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <sys/xattr.h>
#include <unistd.h>

#define REAL(name)                      \
  static __typeof__(name)* real_##name; \
  if (!real_##name) real_##name = (__typeof__(name)*)dlsym(RTLD_NEXT, #name)

// Far above the descriptors the programs use, so that none of theirs collides with it.
enum { kLogDescriptor = 1000 };

static int log_fd(void) {
  static int fd = -2;
  if (fd != -2) return fd;
  fd = -1;
  const char* path = getenv("KINROLL_CALL_LOG");
  if (!path) return fd;
  REAL(open);
  int opened = real_open(path, O_WRONLY | O_APPEND | O_CLOEXEC);
  if (opened < 0) return fd;
  fd = fcntl(opened, F_DUPFD_CLOEXEC, kLogDescriptor);
  REAL(close);
  real_close(opened);
  return fd;
}

// One record in one write, so that the records of two processes never interleave.
static void emit(const char* data, size_t size, const void* bytes, size_t length) {
  int fd = log_fd();
  if (fd < 0) return;
  REAL(writev);
  struct iovec parts[3] = {{(void*)data, size}, {(void*)bytes, length}, {"\n", 1}};
  int count = length > 0 ? 3 : 1;
  int saved = errno;
  real_writev(fd, parts, count);
  errno = saved;
}

static void record(const char* format, ...) {
  char line[2048];
  va_list arguments;
  va_start(arguments, format);
  int size = vsnprintf(line, sizeof line - 1, format, arguments);
  va_end(arguments);
  if (size < 0 || size >= (int)sizeof line - 1) return;
  line[size++] = '\n';
  emit(line, (size_t)size, NULL, 0);
}

static void escape(const char* name, char* out, size_t room) {
  size_t at = 0;
  for (const unsigned char* c = (const unsigned char*)name; *c && at + 4 < room; ++c) {
    if (*c > ' ' && *c < 0x7f && *c != '%') {
      out[at++] = (char)*c;
    } else {
      at += (size_t)snprintf(out + at, room - at, "%%%02X", *c);
    }
  }
  if (at == 0) out[at++] = '-';
  out[at] = '\0';
}

// The inode of a path's folder, and its last component escaped.
static unsigned long long split(int folder_fd, const char* path, char* name, size_t room) {
  const char* slash = strrchr(path, '/');
  char folder[4096];
  if (!slash) {
    strcpy(folder, ".");
  } else if (slash == path) {
    strcpy(folder, "/");
  } else {
    size_t length = (size_t)(slash - path);
    if (length >= sizeof folder) length = sizeof folder - 1;
    memcpy(folder, path, length);
    folder[length] = '\0';
  }
  escape(slash ? slash + 1 : path, name, room);
  struct stat status;
  if (fstatat(folder_fd, folder, &status, 0) != 0) return 0;
  return (unsigned long long)status.st_ino;
}

static int regular(int fd, struct stat* status) {
  return fstat(fd, status) == 0 && S_ISREG(status->st_mode);
}

static void record_meta(const char* kind, int fd) {
  struct stat status;
  if (fstat(fd, &status) != 0) return;
  record("%s %llu %u %u %o", kind, (unsigned long long)status.st_ino, status.st_uid, status.st_gid,
         status.st_mode & 07777);
}

static void record_path_meta(int folder_fd, const char* path, int flags) {
  struct stat status;
  if (fstatat(folder_fd, path, &status, flags) != 0) return;
  record("meta %llu %u %u %o", (unsigned long long)status.st_ino, status.st_uid, status.st_gid,
         status.st_mode & 07777);
}

// An open that made a name, or cut a file to nothing.
static void record_open(int folder_fd, const char* path, int flags, int existed, int fd) {
  if (fd < 0) return;
  struct stat status;
  if (fstat(fd, &status) != 0) return;
  unsigned long long inode = (unsigned long long)status.st_ino;
  if ((flags & O_TMPFILE) == O_TMPFILE) {
    record("anonymous %llu %u %u %o", inode, status.st_uid, status.st_gid, status.st_mode & 07777);
    return;
  }
  if ((flags & O_CREAT) && !existed) {
    char name[1024];
    unsigned long long folder = split(folder_fd, path, name, sizeof name);
    record("create %llu %s %llu %u %u %o", folder, name, inode, status.st_uid, status.st_gid,
           status.st_mode & 07777);
  }
  if ((flags & O_TRUNC) && S_ISREG(status.st_mode)) record("truncate %llu 0", inode);
}

static int exists_at(int folder_fd, const char* path, int flags) {
  struct stat status;
  if (!(flags & O_CREAT)) return 1;
  return fstatat(folder_fd, path, &status, AT_SYMLINK_NOFOLLOW) == 0;
}

static mode_t mode_argument(int flags, va_list arguments) {
  return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(arguments, mode_t) : 0;
}

#define OPEN_AT(name, real_call)                              \
  int name(int folder_fd, const char* path, int flags, ...) { \
    va_list arguments;                                        \
    va_start(arguments, flags);                               \
    mode_t mode = mode_argument(flags, arguments);            \
    va_end(arguments);                                        \
    int existed = exists_at(folder_fd, path, flags);          \
    REAL(real_call);                                          \
    int fd = real_##real_call(folder_fd, path, flags, mode);  \
    record_open(folder_fd, path, flags, existed, fd);         \
    return fd;                                                \
  }

#define OPEN(name, real_call)                        \
  int name(const char* path, int flags, ...) {       \
    va_list arguments;                               \
    va_start(arguments, flags);                      \
    mode_t mode = mode_argument(flags, arguments);   \
    va_end(arguments);                               \
    int existed = exists_at(AT_FDCWD, path, flags);  \
    REAL(real_call);                                 \
    int fd = real_##real_call(path, flags, mode);    \
    record_open(AT_FDCWD, path, flags, existed, fd); \
    return fd;                                       \
  }

OPEN(open, open)
OPEN(open64, open64)
OPEN_AT(openat, openat)
OPEN_AT(openat64, openat64)

// The fortified opens of _FORTIFY_SOURCE, called in place of open with O_CREAT unknown.
int __open_2(const char* path, int flags) { return open(path, flags); }
int __open64_2(const char* path, int flags) { return open64(path, flags); }
int __openat_2(int folder_fd, const char* path, int flags) {
  return openat(folder_fd, path, flags);
}
int __openat64_2(int folder_fd, const char* path, int flags) {
  return openat64(folder_fd, path, flags);
}

int creat(const char* path, mode_t mode) { return open(path, O_CREAT | O_WRONLY | O_TRUNC, mode); }
int creat64(const char* path, mode_t mode) { return creat(path, mode); }

#define MAKE_TEMPORARY(name, parameters, arguments) \
  int name parameters {                             \
    REAL(name);                                     \
    int fd = real_##name arguments;                 \
    record_open(AT_FDCWD, path, O_CREAT, 0, fd);    \
    return fd;                                      \
  }
MAKE_TEMPORARY(mkstemp, (char* path), (path))
MAKE_TEMPORARY(mkostemp, (char* path, int flags), (path, flags))
MAKE_TEMPORARY(mkstemps, (char* path, int suffix), (path, suffix))
MAKE_TEMPORARY(mkostemps, (char* path, int suffix, int flags), (path, suffix, flags))

// The bytes a write put at `offset` of a regular file.
static void record_write(int fd, long long offset, const struct iovec* parts, int count,
                         ssize_t written) {
  struct stat status;
  if (written <= 0 || fd == log_fd() || !regular(fd, &status)) return;
  if (offset < 0) offset = (long long)lseek(fd, 0, SEEK_CUR) - written;
  char* bytes = malloc((size_t)written);
  if (!bytes) return;
  size_t at = 0;
  for (int i = 0; i < count && at < (size_t)written; ++i) {
    size_t take = parts[i].iov_len < (size_t)written - at ? parts[i].iov_len : (size_t)written - at;
    memcpy(bytes + at, parts[i].iov_base, take);
    at += take;
  }
  char line[128];
  int size = snprintf(line, sizeof line, "write %llu %lld %zd\n", (unsigned long long)status.st_ino,
                      offset, written);
  emit(line, (size_t)size, bytes, (size_t)written);
  free(bytes);
}

ssize_t write(int fd, const void* bytes, size_t length) {
  REAL(write);
  ssize_t written = real_write(fd, bytes, length);
  struct iovec part = {(void*)bytes, length};
  record_write(fd, -1, &part, 1, written);
  return written;
}

ssize_t writev(int fd, const struct iovec* parts, int count) {
  REAL(writev);
  ssize_t written = real_writev(fd, parts, count);
  record_write(fd, -1, parts, count, written);
  return written;
}

#define POSITIONED_WRITE(name, offset_type)                                    \
  ssize_t name(int fd, const void* bytes, size_t length, offset_type offset) { \
    REAL(name);                                                                \
    ssize_t written = real_##name(fd, bytes, length, offset);                  \
    struct iovec part = {(void*)bytes, length};                                \
    record_write(fd, (long long)offset, &part, 1, written);                    \
    return written;                                                            \
  }
POSITIONED_WRITE(pwrite, off_t)
POSITIONED_WRITE(pwrite64, off64_t)

ssize_t pwritev(int fd, const struct iovec* parts, int count, off_t offset) {
  REAL(pwritev);
  ssize_t written = real_pwritev(fd, parts, count, offset);
  record_write(fd, (long long)offset, parts, count, written);
  return written;
}

static void record_size(const char* kind, int fd) {
  struct stat status;
  if (regular(fd, &status)) {
    record("%s %llu %lld", kind, (unsigned long long)status.st_ino, (long long)status.st_size);
  }
}

#define TRUNCATE(name, offset_type)               \
  int name(int fd, offset_type size) {            \
    REAL(name);                                   \
    int result = real_##name(fd, size);           \
    if (result == 0) record_size("truncate", fd); \
    return result;                                \
  }
TRUNCATE(ftruncate, off_t)
TRUNCATE(ftruncate64, off64_t)

int truncate(const char* path, off_t size) {
  int fd = open(path, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  int result = ftruncate(fd, size);
  REAL(close);
  real_close(fd);
  return result;
}

int fallocate(int fd, int mode, off_t offset, off_t length) {
  REAL(fallocate);
  int result = real_fallocate(fd, mode, offset, length);
  if (result == 0) record_size("allocate", fd);
  return result;
}

int posix_fallocate(int fd, off_t offset, off_t length) {
  REAL(posix_fallocate);
  int result = real_posix_fallocate(fd, offset, length);
  if (result == 0) record_size("allocate", fd);
  return result;
}

static void record_sync(int fd) {
  struct stat status;
  if (fstat(fd, &status) == 0) record("sync %llu", (unsigned long long)status.st_ino);
}

#define SYNC(name)                    \
  int name(int fd) {                  \
    REAL(name);                       \
    int result = real_##name(fd);     \
    if (result == 0) record_sync(fd); \
    return result;                    \
  }
SYNC(fsync)
SYNC(fdatasync)

void sync(void) {
  REAL(sync);
  real_sync();
  record("sync-all");
}

int syncfs(int fd) {
  REAL(syncfs);
  int result = real_syncfs(fd);
  if (result == 0) record("sync-all");
  return result;
}

static void record_rename(int from_fd, const char* from, int to_fd, const char* to) {
  char from_name[1024];
  char to_name[1024];
  unsigned long long from_folder = split(from_fd, from, from_name, sizeof from_name);
  unsigned long long to_folder = split(to_fd, to, to_name, sizeof to_name);
  record("rename %llu %s %llu %s", from_folder, from_name, to_folder, to_name);
}

int rename(const char* from, const char* to) {
  REAL(rename);
  int result = real_rename(from, to);
  if (result == 0) record_rename(AT_FDCWD, from, AT_FDCWD, to);
  return result;
}

int renameat(int from_fd, const char* from, int to_fd, const char* to) {
  REAL(renameat);
  int result = real_renameat(from_fd, from, to_fd, to);
  if (result == 0) record_rename(from_fd, from, to_fd, to);
  return result;
}

// An exchange of two names is no rename: the log has no record for it, so
// the test's check of the folder fails on a program that starts to use one.
int renameat2(int from_fd, const char* from, int to_fd, const char* to, unsigned flags) {
  REAL(renameat2);
  int result = real_renameat2(from_fd, from, to_fd, to, flags);
  if (result == 0 && !(flags & RENAME_EXCHANGE)) record_rename(from_fd, from, to_fd, to);
  return result;
}

static void record_unlink(int folder_fd, const char* path) {
  char name[1024];
  unsigned long long folder = split(folder_fd, path, name, sizeof name);
  record("unlink %llu %s", folder, name);
}

int unlink(const char* path) {
  REAL(unlink);
  int result = real_unlink(path);
  if (result == 0) record_unlink(AT_FDCWD, path);
  return result;
}

int unlinkat(int folder_fd, const char* path, int flags) {
  REAL(unlinkat);
  int result = real_unlinkat(folder_fd, path, flags);
  if (result == 0 && !(flags & AT_REMOVEDIR)) record_unlink(folder_fd, path);
  return result;
}

int remove(const char* path) {
  struct stat status;
  if (lstat(path, &status) == 0 && S_ISDIR(status.st_mode)) return rmdir(path);
  return unlink(path);
}

static void record_link(int to_fd, const char* to) {
  char name[1024];
  unsigned long long folder = split(to_fd, to, name, sizeof name);
  struct stat status;
  if (fstatat(to_fd, to, &status, AT_SYMLINK_NOFOLLOW) != 0) return;
  record("link %llu %s %llu", folder, name, (unsigned long long)status.st_ino);
}

int link(const char* from, const char* to) {
  REAL(link);
  int result = real_link(from, to);
  if (result == 0) record_link(AT_FDCWD, to);
  return result;
}

int linkat(int from_fd, const char* from, int to_fd, const char* to, int flags) {
  REAL(linkat);
  int result = real_linkat(from_fd, from, to_fd, to, flags);
  if (result == 0) record_link(to_fd, to);
  return result;
}

int fchmod(int fd, mode_t mode) {
  REAL(fchmod);
  int result = real_fchmod(fd, mode);
  if (result == 0) record_meta("meta", fd);
  return result;
}

int fchown(int fd, uid_t owner, gid_t group) {
  REAL(fchown);
  int result = real_fchown(fd, owner, group);
  if (result == 0) record_meta("meta", fd);
  return result;
}

int fsetxattr(int fd, const char* name, const void* value, size_t size, int flags) {
  REAL(fsetxattr);
  int result = real_fsetxattr(fd, name, value, size, flags);
  if (result == 0) record_meta("meta", fd);
  return result;
}

int chmod(const char* path, mode_t mode) {
  REAL(chmod);
  int result = real_chmod(path, mode);
  if (result == 0) record_path_meta(AT_FDCWD, path, 0);
  return result;
}

int fchmodat(int folder_fd, const char* path, mode_t mode, int flags) {
  REAL(fchmodat);
  int result = real_fchmodat(folder_fd, path, mode, flags);
  if (result == 0) record_path_meta(folder_fd, path, flags & AT_SYMLINK_NOFOLLOW);
  return result;
}

int chown(const char* path, uid_t owner, gid_t group) {
  REAL(chown);
  int result = real_chown(path, owner, group);
  if (result == 0) record_path_meta(AT_FDCWD, path, 0);
  return result;
}

int fchownat(int folder_fd, const char* path, uid_t owner, gid_t group, int flags) {
  REAL(fchownat);
  int result = real_fchownat(folder_fd, path, owner, group, flags);
  if (result == 0) record_path_meta(folder_fd, path, flags & AT_SYMLINK_NOFOLLOW);
  return result;
}

/*
 * Wraps POSIX and std::filesystem calls so that failures come back as a Status text or an empty
 * optional, and resolves names against the current engine's directory roots. Plain writes and
 * appends share one open, write, close and stamp sequence, while atomicReplace runs its own
 * through a temporary file. The roots have to be set before root or pathFor is asked for documents
 * or temporary files; an empty root throws.
 */
#include "engine/io/files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/display/context.hpp"

namespace eng::io {

namespace fs = std::filesystem;

namespace {

// Kept as an engine service, so each engine has its own roots.
struct EngineRoots {
  explicit EngineRoots(Engine&) {}
  Roots roots;
};

// A Status is a failure because its text is not empty, so this must be called only after a real
// error: even strerror(0) gives a text.
Status fail(int err) { return Status{std::strerror(err)}; }
Status fail(const std::error_code& ec) { return Status{ec.message()}; }

// A file descriptor closed on every path.
class Fd {
 public:
  // Takes ownership of the descriptor; a negative one is accepted and never closed.
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  // Closes now and reports a failure of the close (a delayed write error shows up here).
  int close() {
    const int r = ::close(fd_);
    // Keeps the destructor from closing the number again, when it may already belong to another
    // file.
    fd_ = -1;
    return r == 0 ? 0 : errno;
  }

 private:
  int fd_;
};

// Returns 0 or the errno value. A write may take fewer bytes than offered: if 4 of 10 go out, the
// next round offers the other 6.
int writeFully(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

Status writeWith(const std::string& path, std::string_view bytes, int flags) {
  // The caller's flag decides what happens to existing content: O_TRUNC empties the file at the
  // open, O_APPEND adds to its end.
  Fd fd(::open(path.c_str(), flags | O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
  if (!fd.valid()) return fail(errno);
  if (int err = writeFully(fd.get(), bytes)) return fail(err);
  if (int err = fd.close()) return fail(err);
  // Comes after the close, since writing would move the modification time again.
  stampWritten(path);
  return {};
}

// The whole file, or nothing with `err` set to the reason.
std::optional<std::string> readReporting(const std::string& path, int& err) {
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat st{};
  // When the open failed, fstat is not run, so errno still holds the reason for the open.
  if (!fd.valid() || ::fstat(fd.get(), &st) != 0) {
    err = errno;
    return std::nullopt;
  }
  // A directory can be opened read-only, so it is turned away here with a clear error.
  if (S_ISDIR(st.st_mode)) {
    err = EISDIR;
    return std::nullopt;
  }
  // Read straight into the string (heap memory): this runs inside tasks, whose stacks are small.
  constexpr std::size_t kChunk = 65536;
  std::string out;
  std::size_t used = 0;
  // The reported size is only a first guess; the loop reads until the end. For 100 bytes the
  // buffer starts at 101, grows at once to 65637, takes the 100 bytes, sees the end on the next
  // read and is cut back to 100.
  out.resize(static_cast<std::size_t>(st.st_size) + 1);  // one byte more sees the end at once
  for (;;) {
    if (out.size() - used < kChunk / 4) out.resize(out.size() + kChunk);
    const ssize_t n = ::read(fd.get(), out.data() + used, out.size() - used);
    if (n < 0) {
      if (errno == EINTR) continue;
      err = errno;
      return std::nullopt;
    }
    if (n == 0) break;
    used += static_cast<std::size_t>(n);
  }
  out.resize(used);
  return out;
}

}  // namespace

void setRoots(Roots r) { engine().service<EngineRoots>().roots = std::move(r); }

Roots desktopRoots() {
  auto env = [](const char* name) -> std::string {
    const char* v = std::getenv(name);
    return v && *v ? v : "";
  };
  Roots r;
  const std::string data = env("XDG_DATA_HOME");
  const std::string home = env("HOME");
  // With neither variable set, or both empty, the base is /tmp.
  r.documents = (data.empty() ? (home.empty() ? std::string("/tmp") : home + "/.local/share") : data) + "/morvane";
  const std::string tmp = env("TMPDIR");
  // The user id keeps the folders of users who share one temporary directory apart.
  r.temporary = (tmp.empty() ? std::string("/tmp") : tmp) + "/morvane-" + std::to_string(::getuid());
  mkdirs(r.documents);
  mkdirs(r.temporary);
  return r;
}

const Roots& roots() { return engine().service<EngineRoots>().roots; }

std::string root(Dir dir) {
  const Roots& r = roots();
  const std::string& path = dir == Dir::Documents ? r.documents
                            : dir == Dir::Resources ? r.resources
                                                    : r.temporary;
  if (path.empty()) throw std::logic_error("eng::io: the directory root is not set");
  return path;
}

std::string pathFor(std::string_view name, Dir dir) {
  std::string base = root(dir);
  if (name.empty()) return base;
  // root never returns an empty string, so back() is valid. Both "/d" and "/d/" give "/d/a.txt"
  // for "a.txt".
  if (base.back() != '/') base += '/';
  return base + std::string(name);
}

std::optional<Attributes> attributes(const std::string& path) {
  struct stat st{};
  // stat follows symbolic links: a link reports its target, and a dangling one counts as absent.
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  Attributes a;
  a.mode = S_ISREG(st.st_mode) ? Kind::File : S_ISDIR(st.st_mode) ? Kind::Directory : Kind::Other;
  a.size = a.mode == Kind::Directory ? 0 : static_cast<std::uintmax_t>(st.st_size);
  a.modification = static_cast<double>(st.st_mtim.tv_sec) + st.st_mtim.tv_nsec * 1e-9;
  return a;
}

bool exists(const std::string& path) { return attributes(path).has_value(); }

Status setModification(const std::string& path, double seconds) {
  // Rounding down keeps the nanoseconds from going negative: 12.5 gives 12 s and 500000000 ns,
  // -1.25 gives -2 s and 750000000 ns.
  const double whole = std::floor(seconds);
  struct timespec times[2];
  times[0].tv_sec = 0;
  times[0].tv_nsec = UTIME_OMIT;  // the access time stays
  times[1].tv_sec = static_cast<time_t>(whole);
  times[1].tv_nsec = static_cast<long>((seconds - whole) * 1e9);
  if (::utimensat(AT_FDCWD, path.c_str(), times, 0) == 0) return {};
  return fail(errno);
}

void stampWritten(const std::string& path) {
  if (hasEngine() && engine().wall().isVirtual()) setModification(path, engine().wall().now());
}

Status mkdir(const std::string& path) {
  if (::mkdir(path.c_str(), 0755) == 0) return {};
  // Saved first, because the stat inside attributes can overwrite errno.
  const int err = errno;
  if (err == EEXIST && attributes(path).value_or(Attributes{}).mode == Kind::Directory) return {};
  return fail(err);
}

Status mkdirs(const std::string& path) {
  std::error_code ec;
  fs::create_directories(path, ec);
  // Success is judged by the error code, as create_directories also returns false when the
  // directory was already there.
  if (ec) return fail(ec);
  return {};
}

Status rmdir(const std::string& path) {
  if (::rmdir(path.c_str()) == 0) return {};
  return fail(errno);
}

std::optional<std::vector<std::string>> list(const std::string& dir) {
  std::error_code ec;
  fs::directory_iterator it(dir, ec), end;
  if (ec) return std::nullopt;
  std::vector<std::string> names;
  for (; it != end; it.increment(ec)) {
    if (ec) return std::nullopt;
    names.push_back(it->path().filename().string());
  }
  // Directory order is unspecified; sorting by bytes gives the same list for the same names.
  std::sort(names.begin(), names.end());
  return names;
}

std::optional<std::string> readAll(const std::string& path) {
  int err = 0;
  return readReporting(path, err);
}

Status writeAll(const std::string& path, std::string_view bytes) {
  return writeWith(path, bytes, O_TRUNC);
}

Status append(const std::string& path, std::string_view bytes) {
  return writeWith(path, bytes, O_APPEND);
}

Status copy(const std::string& from, const std::string& to, bool overwrite) {
  if (!overwrite && exists(to)) return Status{std::strerror(EEXIST)};
  int err = 0;
  // The source is read completely before the target is opened and truncated, so copying a file
  // onto itself keeps its content.
  auto bytes = readReporting(from, err);
  if (!bytes) return fail(err);
  return writeAll(to, *bytes);
}

Status rename(const std::string& from, const std::string& to) {
  // An existing target file is replaced without a question.
  if (::rename(from.c_str(), to.c_str()) == 0) return {};
  return fail(errno);
}

Status remove(const std::string& path) {
  if (::remove(path.c_str()) == 0) return {};
  return fail(errno);
}

std::optional<std::string> makeTempBeside(const std::string& path) {
  std::string name = path + ".tmp-XXXXXX";
  // mkostemp creates the file and overwrites the X's in place, so `name` then holds the real name.
  const int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  ::close(fd);
  return name;
}

Status atomicReplace(const std::string& path, std::string_view bytes) {
  // Placed in the target's directory because a rename cannot cross file systems.
  std::string temp = path + ".tmp-XXXXXX";
  Fd fd(::mkostemp(temp.data(), O_CLOEXEC));
  if (!fd.valid()) return fail(errno);
  // mkostemp gives the file owner-only access; this opens it for reading by others. From here each
  // step runs only while `err` is 0, so the first failure is the one reported.
  int err = ::fchmod(fd.get(), 0644) == 0 ? 0 : errno;
  if (!err) err = writeFully(fd.get(), bytes);
  // The data must be on the disk before the rename, or a crash could leave the target's name on
  // incomplete content.
  if (!err && ::fsync(fd.get()) != 0) err = errno;
  if (!err) err = fd.close();
  if (!err && ::rename(temp.c_str(), path.c_str()) != 0) err = errno;
  // Any failure up to and including the rename leaves the target untouched, and only the temporary
  // file has to go.
  if (err) {
    ::unlink(temp.c_str());
    return fail(err);
  }
  stampWritten(path);
  return {};
}

ImageInfo imageLoadable(const std::string& path) {
  const auto size = readImageHeaderSize(path);
  // An unreadable header gives the default result: not ok, 0 by 0.
  if (!size) return {};
  return {true, static_cast<int>(size->width), static_cast<int>(size->height)};
}

}  // namespace eng::io

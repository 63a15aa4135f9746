// Directories and files. Three directories, "documents" (persistent, writable), "resources" (the
// shipped files) and "temporary", have roots that the app sets at start-up and every test sets to
// folders of its own. Every failure is a result carrying the platform's error text; nothing throws.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eng::io {

enum class Dir { Documents, Resources, Temporary };

struct Roots {
  std::string documents{};
  std::string resources = MORVANE_RES_DIR;
  std::string temporary{};
};

// The current engine's roots. A root that was never set (documents, temporary) is a programming
// error when used: std::logic_error.
void setRoots(Roots roots);
// The desktop app's roots, created when missing: documents in $XDG_DATA_HOME/morvane (else
// ~/.local/share/morvane), temporary files in $TMPDIR/morvane-<uid>, the build's resources.
Roots desktopRoots();
const Roots& roots();
std::string root(Dir dir);
// The full path of a relative name in a directory ("" gives the root itself).
std::string pathFor(std::string_view name, Dir dir);

// Success, or failure with the platform's text ("No such file or directory").
struct Status {
  std::string error{};
  bool ok() const { return error.empty(); }
  explicit operator bool() const { return ok(); }
};

enum class Kind { File, Directory, Other };

struct Attributes {
  Kind mode = Kind::File;
  double modification = 0;  // seconds since the epoch
  std::uintmax_t size = 0;  // bytes; 0 for directories
};

std::optional<Attributes> attributes(const std::string& path);
// Sets a file's modification time (seconds since the epoch, fractions kept).
Status setModification(const std::string& path, double seconds);
// Stamps a file just written with the wall clock while that clock is virtual, so that ages read
// from modification times follow the clock that tests step; the real clock leaves the system's
// own stamp. Every write below does this; so does a download when it moves its file into place.
void stampWritten(const std::string& path);
bool exists(const std::string& path);

Status mkdir(const std::string& path);   // one level; an existing directory is success
Status mkdirs(const std::string& path);  // every level along the path
Status rmdir(const std::string& path);   // an empty directory only
// The names in a directory, without "." and "..", sorted; nothing when it cannot be read.
std::optional<std::vector<std::string>> list(const std::string& dir);

// Whole files. Text and bytes are the same thing here: a std::string of bytes.
std::optional<std::string> readAll(const std::string& path);
Status writeAll(const std::string& path, std::string_view bytes);
Status append(const std::string& path, std::string_view bytes);
Status copy(const std::string& from, const std::string& to, bool overwrite);
Status rename(const std::string& from, const std::string& to);
Status remove(const std::string& path);  // a file (or an empty directory)

// Writes to a fresh temporary name beside the target, flushes it to the disk and renames it over
// the target, so the target holds either its old or its new content, never a part.
Status atomicReplace(const std::string& path, std::string_view bytes);

// A name beside `path` that no other file has (for downloads and atomic writes); the file is created
// empty and left to the caller.
std::optional<std::string> makeTempBeside(const std::string& path);

// Whether a PNG or JPEG file can be shown, and its pixel size, from its header.
struct ImageInfo {
  bool ok = false;
  int w = 0;
  int h = 0;
};
ImageInfo imageLoadable(const std::string& path);

}  // namespace eng::io

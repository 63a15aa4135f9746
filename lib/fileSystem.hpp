// The file layer: the only way the game touches files. Directories are named by short codes, every
// "doc" path lies under a switchable snapshot folder, and saved files hold a value as JSON text,
// optionally enciphered, optionally with a ".bk" twin holding the previous generation.
//
// Saves never leave a part-written file: a file is written under a temporary name and renamed over
// the old one when complete. A main file that is present but damaged falls back to its ".bk", and a
// damaged main file is never copied over its ".bk".
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/io/files.hpp"
#include "lib/base.hpp"

namespace morvane {

// A directory code: "doc", "res", "tmp", "url", nothing (the resource directory) or a directory of
// the engine given directly. Any other text is a programming error when used.
class DirCode {
 public:
  DirCode() = default;
  DirCode(std::nullopt_t) {}
  DirCode(const char* code) : text_(code) {}
  DirCode(std::string code) : text_(std::move(code)) {}
  DirCode(std::string_view code) : text_(std::string(code)) {}
  DirCode(eng::io::Dir dir) : dir_(dir) {}

  bool isUrl() const { return text_ && *text_ == "url"; }
  // Only the code "doc" takes the snapshot folder; a directory handle is passed through as it is.
  bool isDoc() const { return text_ && *text_ == "doc"; }
  // The engine directory, or nothing for "url"; throws ProgrammingError for an unknown code.
  std::optional<eng::io::Dir> dir() const;

 private:
  std::optional<std::string> text_;
  std::optional<eng::io::Dir> dir_;
};

struct ScanEntry {
  std::string name;
  std::string path;  // the folder's full path + "/" + name
  eng::io::Attributes attr;
};

class FILE {
 public:
  // Where the log lines ("write error!", ...) go; the debug log when none is set.
  void setLogger(std::function<void(const std::string&)> log) { log_ = std::move(log); }
  // Asked before every write with the full path of the file to be replaced; false fails that write.
  // Tests stand in a full disk with it, or a stop of the process (the gate throws).
  void setWriteGate(std::function<bool(const std::string& path)> gate) { gate_ = std::move(gate); }

  // Clears the snapshot folder; a given folder is created (every level) under the documents
  // directory and becomes the snapshot folder.
  void setSnapshotDir(std::optional<std::string> folder = std::nullopt);
  const std::optional<std::string>& getSnapshotDir() const { return snapshot_; }

  // The directory's full path; nothing for "url".
  std::optional<std::string> getDir(const DirCode& code) const;
  // "url": the name itself; "doc": inside the snapshot folder when one is set.
  std::optional<std::string> getPath(std::string_view name, const DirCode& code) const;

  std::vector<ScanEntry> scanDir(std::string_view folder, const DirCode& code) const;
  void mkdir(std::string_view folder, const DirCode& code) const;  // every level along the path
  void rmdir(std::string_view folder, const DirCode& code) const;

  // Names in "res" that hold ".png" or ".jpg" (any case) count only when the image can be shown.
  bool exists(std::optional<std::string_view> name, const DirCode& code = "res") const;
  bool imgExists(std::optional<std::string_view> name, const DirCode& code = "res") const;
  // The file removed, or the platform's error text.
  eng::io::Status delete_(std::string_view name, const DirCode& code) const;
  bool copy(std::string_view from, const DirCode& fromCode, std::string_view to, const DirCode& toCode,
            bool overwrite) const;
  std::optional<std::string> load(std::string_view name, const DirCode& code) const;
  bool save(std::string_view bytes, std::string_view name, const DirCode& code) const;

  // A saved value; `def` when there is no readable file or it does not decipher, null when its text
  // is not JSON. A damaged main file gives way to its ".bk" when `backup` is set.
  Json loadData(std::string_view name, const Json& def = nullptr, const DirCode& code = "doc",
                bool decrypt = false, bool backup = false) const;
  // Whether the main file now holds the value (the ".bk" copy is kept on a best-effort basis).
  bool saveData(std::string_view name, const Json& value, const DirCode& code = "doc",
                bool encrypt = false, bool backup = false) const;

 private:
  // A saved file's value, or nothing with whether it was the cipher or the JSON that failed.
  struct Decoded {
    std::optional<Json> value;
    bool cipherFailed = false;
  };
  Decoded decode(const std::string& text, bool decrypt) const;
  std::optional<std::string> loadTwice(std::string_view name, const DirCode& code) const;
  void log(const std::string& line) const;
  bool replace(const std::string& path, std::string_view bytes) const;

  std::optional<std::string> snapshot_;
  std::function<void(const std::string&)> log_;
  std::function<bool(const std::string&)> gate_;
};

// The game's file layer: the global "_FILE" when one is set, else a layer without a snapshot folder.
FILE fileLayer();

}  // namespace morvane

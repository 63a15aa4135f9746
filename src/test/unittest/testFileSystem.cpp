// "src.test.unittest.testFileSystem": the directories, paths and file operations of `_FILE`.
#include "engine/io/files.hpp"
#include "lib/fileSystem.hpp"
#include "lib/vantleEx.hpp"
#include "src/test/unittest/modules.hpp"

namespace morvane::unittest {

namespace {

// Exercises the file layer held in the global `_FILE`: directory codes, paths, folders, and
// saving, loading, copying and deleting files. The file checks reach it through files(), which
// dereferences the lookup, so `_FILE` has to be declared before they run. They share the names
// "test" and "test.txt", and each removes what it made so that the next starts without it.
// Expected failures are checked as well, such as an unknown code or a refused overwrite.
FILE& files() { return *findGlobal<FILE>("_FILE"); }

void test_get_dir(SelfTestModule&) {
  FILE& f = files();
  const auto res = f.getDir(eng::io::Dir::Resources), tmp = f.getDir(eng::io::Dir::Temporary);
  // Testing `res` first keeps two absent directories from passing as equal.
  assert_(res && f.getDir(DirCode()) == res, "nothing is the resource directory");
  assert_(tmp && f.getDir(DirCode(eng::io::Dir::Temporary)) == tmp, "a directory value is itself");
  assert_(f.getDir("doc") == f.getDir(eng::io::Dir::Documents), "doc");
  assert_(f.getDir("res") == res && f.getDir("tmp") == tmp, "res and tmp");
  // Either an absent result or an empty path will do. The code "url" is still a known one, unlike
  // "xxx" below, which has to raise.
  assert_(!f.getDir("url") || f.getDir("url")->empty(), "url has no directory");
  assert_error([&] { f.getDir("xxx"); }, "an unknown code raises");
  TEST_SUCCESS();
}

void test_get_path(SelfTestModule&) {
  const std::string address = "https://www.example.com/index.html";
  // The address has to come back unchanged, with no directory put in front.
  assert_(files().getPath(address, "url") == address, "a web address is its own path");
  TEST_SUCCESS();
}

void test_exists(SelfTestModule&) {
  FILE& f = files();
  f.mkdir("test", "doc");
  assert_(f.exists("test", "doc"), "the folder exists");
  f.rmdir("test", "doc");
  assert_(!f.exists("test", "doc"), "the folder is gone");
  // Only existence matters here, so an empty record is enough; with the backup switched off there
  // is a single file to delete.
  f.saveData("test.txt", Json::object(), "doc", false, false);
  assert_(f.exists("test.txt", "doc"), "the file exists");
  f.delete_("test.txt", "doc");
  assert_(!f.exists("test.txt", "doc"), "the file is gone");
  TEST_SUCCESS();
}

void test_mkdir(SelfTestModule&) {
  FILE& f = files();
  f.mkdir("test", "doc");
  assert_(f.exists("test", "doc"), "made");
  f.rmdir("test", "doc");
  assert_(!f.exists("test", "doc"), "removed");
  TEST_SUCCESS();
}

void test_save_load(SelfTestModule&) {
  FILE& f = files();
  for (const char* dir : {"doc", "tmp"}) {
    const std::string in = std::string(" in ") + dir;
    assert_(f.save("abcd", "test.txt", dir), "save" + in);
    assert_(f.exists("test.txt", dir), "exists" + in);
    // The load result is optional, so a failed load is unequal to "abcd" and fails the check.
    assert_(f.load("test.txt", dir) == "abcd", "load" + in);
    assert_(bool(f.delete_("test.txt", dir)), "delete" + in);
    assert_(!f.exists("test.txt", dir), "gone" + in);
    // A missing file is an ordinary outcome that gives an empty result, not an exception.
    assert_(!f.load("not_exists.txt", dir), "a missing file loads as nothing" + in);
  }
  TEST_SUCCESS();
}

void test_copy(SelfTestModule&) {
  FILE& f = files();
  for (const char* dir : {"doc", "tmp"}) {
    const std::string in = std::string(" in ") + dir;
    f.save("abcd", "test.txt", dir);
    // The last argument allows overwriting an existing target.
    assert_(f.copy("test.txt", dir, "test_2.txt", dir, true), "copy" + in);
    assert_(f.exists("test_2.txt", dir) && f.load("test_2.txt", dir) == "abcd", "the copy" + in);
    // The target now differs from the source, so a copy that wrongly overwrote it would show up as
    // "abcd" instead of "other".
    f.save("other", "test_2.txt", dir);
    assert_(!f.copy("test.txt", dir, "test_2.txt", dir, false), "no overwrite" + in);
    assert_(f.load("test_2.txt", dir) == "other", "the target left alone" + in);
    // Both deletions have to report success, which also clears the names before the pass for the
    // next directory.
    assert_(bool(f.delete_("test.txt", dir)) && bool(f.delete_("test_2.txt", dir)), "delete both" + in);
    assert_(!f.exists("test.txt", dir) && !f.exists("test_2.txt", dir), "both gone" + in);
  }
  TEST_SUCCESS();
}

void test_golbal(SelfTestModule&) {
  assert_(globals().isDeclared("_FILE"), "_FILE declared");
  TEST_SUCCESS();
}

}  // namespace

std::shared_ptr<SelfTestModule> makeTestFileSystem() {
  auto m = std::make_shared<SelfTestModule>("src.test.unittest.testFileSystem");
  m->check("test_get_dir", test_get_dir);
  m->check("test_get_path", test_get_path);
  m->check("test_exists", test_exists);
  m->check("test_mkdir", test_mkdir);
  m->check("test_save_load", test_save_load);
  m->check("test_copy", test_copy);
  m->check("test_golbal", test_golbal);
  return m;
}

}  // namespace morvane::unittest

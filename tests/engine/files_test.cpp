/*
 * File access is tested against temporary roots: path building, listing, whole-file reads and
 * writes, atomic replacement, image headers and time stamps. Failures are reported through return
 * values, either an empty optional or a status whose error is the system's message; only asking
 * for an unset root throws. Roots and the wall clock belong to the engine, so an engine has to
 * exist first, and changes made to them end with it.
 */
#include <gtest/gtest.h>

#include <cairo.h>

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "engine/io/files.hpp"
#include "tests/harness/temp_roots.hpp"

namespace {

using namespace eng::io;

// Members are built in this order, so the engine exists before the temporary roots are set on it,
// and the roots go first at the end.
struct Files : ::testing::Test {
  eng::Engine engine;
  morvane::testing::TempRoots roots;
  std::string doc(const std::string& name) { return pathFor(name, Dir::Documents); }
};

TEST(FileRoots, BelongToTheirEngineAndUnsetOnesAreAnError) {
  {
    eng::Engine e;
    morvane::testing::TempRoots roots;
    EXPECT_EQ(pathFor("a/b.txt", Dir::Temporary), roots.temporary() + "/a/b.txt");
    // An empty name gives the root itself, without a trailing slash.
    EXPECT_EQ(pathFor("", Dir::Documents), roots.documents());
    EXPECT_EQ(root(Dir::Resources), MORVANE_RES_DIR);  // the shipped files unless a test asks
  }
  eng::Engine next;
  // A new engine does not inherit the document root of the previous one.
  EXPECT_THROW(root(Dir::Documents), std::logic_error);
  EXPECT_EQ(root(Dir::Resources), MORVANE_RES_DIR);
}

TEST_F(Files, DesktopRootsFollowTheUsersDataAndTemporaryFolders) {
  ::setenv("XDG_DATA_HOME", (roots.base() + "/data").c_str(), 1);
  ::setenv("TMPDIR", (roots.base() + "/tmp").c_str(), 1);
  // The environment is read during this call. Both variables are unset right after it, before any
  // check, so that later tests in the process do not see them.
  const Roots r = desktopRoots();
  ::unsetenv("XDG_DATA_HOME");
  ::unsetenv("TMPDIR");
  EXPECT_EQ(r.documents, roots.base() + "/data/morvane");
  // The user id in the name keeps the temporary folders of different users apart.
  EXPECT_EQ(r.temporary, roots.base() + "/tmp/morvane-" + std::to_string(::getuid()));
  EXPECT_EQ(r.resources, MORVANE_RES_DIR);
  // Finding the roots also creates their folders.
  EXPECT_EQ(attributes(r.documents)->mode, Kind::Directory);
  EXPECT_EQ(attributes(r.temporary)->mode, Kind::Directory);
}

TEST_F(Files, DirectoriesListAndAttributes) {
  ASSERT_TRUE(mkdirs(doc("a/b/c")));
  EXPECT_TRUE(mkdir(doc("a")));  // existing: fine
  ASSERT_TRUE(writeAll(doc("a/x.txt"), "hello"));
  // Names come without their path, and only one level deep: "c" inside "b" is not listed.
  EXPECT_EQ(list(doc("a")), (std::vector<std::string>{"b", "x.txt"}));
  // A missing folder gives no list at all, which differs from an empty one.
  EXPECT_FALSE(list(doc("missing")));

  const auto file = attributes(doc("a/x.txt"));
  ASSERT_TRUE(file);
  EXPECT_EQ(file->mode, Kind::File);
  EXPECT_EQ(file->size, 5u);
  EXPECT_NEAR(file->modification, static_cast<double>(std::time(nullptr)), 5);
  EXPECT_EQ(attributes(doc("a/b"))->mode, Kind::Directory);
  EXPECT_FALSE(attributes(doc("nothing")));

  // Only empty folders can be removed, so "c" has to go before "b".
  EXPECT_EQ(rmdir(doc("a/b")).error, "Directory not empty");
  EXPECT_TRUE(rmdir(doc("a/b/c")));
  EXPECT_TRUE(rmdir(doc("a/b")));
  EXPECT_EQ(remove(doc("a/none")).error, "No such file or directory");
  EXPECT_EQ(mkdir(doc("q/r")).error, "No such file or directory");  // one level only
}

TEST_F(Files, WholeFilesAppendCopyRename) {
  const std::string bytes("\0\xff中文\n", 8);
  ASSERT_TRUE(writeAll(doc("f"), bytes));
  EXPECT_EQ(readAll(doc("f")), bytes);
  ASSERT_TRUE(append(doc("f"), "++"));
  ASSERT_TRUE(append(doc("new"), "x"));  // append creates
  EXPECT_EQ(readAll(doc("f")), bytes + "++");
  EXPECT_FALSE(readAll(doc("missing")));
  EXPECT_FALSE(readAll(roots.documents()));  // a directory is no file

  ASSERT_TRUE(writeAll(doc("g"), "old"));
  EXPECT_EQ(copy(doc("f"), doc("g"), false).error, "File exists");
  EXPECT_EQ(readAll(doc("g")), "old");
  EXPECT_TRUE(copy(doc("f"), doc("g"), true));
  EXPECT_EQ(readAll(doc("g")), bytes + "++");
  EXPECT_FALSE(copy(doc("missing"), doc("h"), true));
  // A failed copy must not leave an empty target behind.
  EXPECT_FALSE(exists(doc("h")));

  EXPECT_TRUE(eng::io::rename(doc("g"), doc("h")));
  EXPECT_FALSE(exists(doc("g")));
  EXPECT_EQ(readAll(doc("h")), bytes + "++");
}

TEST_F(Files, AtomicReplaceKeepsTheOldFileWholeWhenTheWriteFails) {
  ASSERT_TRUE(writeAll(doc("save"), "previous generation"));
  {
    // Files may not grow past 1024 bytes while this object lives, so writing 4096 fails partway.
    // The block ends the limit before the successful replace below.
    morvane::testing::FileSizeLimit limit(1024);
    const Status s = atomicReplace(doc("save"), std::string(4096, 'n'));
    EXPECT_EQ(s.error, "File too large");
  }
  EXPECT_EQ(readAll(doc("save")), "previous generation");
  // The folder is listed because a leftover of the failed write would not show in the content of
  // "save".
  EXPECT_EQ(list(roots.documents()), std::vector<std::string>{"save"});  // no temporary left

  ASSERT_TRUE(atomicReplace(doc("save"), "next"));
  EXPECT_EQ(readAll(doc("save")), "next");
  EXPECT_EQ(list(roots.documents()), std::vector<std::string>{"save"});
}

TEST_F(Files, ImageLoadableReadsPngAndJpegHeaders) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 128, 64);
  ASSERT_EQ(cairo_surface_write_to_png(s, doc("a.png").c_str()), CAIRO_STATUS_SUCCESS);
  cairo_surface_destroy(s);
  // SOI, an APP0 segment, then a baseline frame of 48 x 32.
  const std::string jpeg("\xff\xd8\xff\xe0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00"
                         "\xff\xc0\x00\x11\x08\x00\x20\x00\x30\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01",
                         39);
  ASSERT_TRUE(writeAll(doc("b.jpg"), jpeg));
  // 24 bytes end just after the frame segment's length, so the marker is found but the dimensions
  // are missing.
  ASSERT_TRUE(writeAll(doc("cut.jpg"), jpeg.substr(0, 24)));
  ASSERT_TRUE(writeAll(doc("text.png"), "not an image at all, just text"));
  const auto png = *readAll(doc("a.png"));
  // The first 20 bytes of a PNG hold the width but not the height, which must not count as half a
  // success.
  ASSERT_TRUE(writeAll(doc("cut.png"), png.substr(0, 20)));

  const ImageInfo a = imageLoadable(doc("a.png"));
  EXPECT_TRUE(a.ok);
  EXPECT_EQ(a.w, 128);
  EXPECT_EQ(a.h, 64);
  const ImageInfo b = imageLoadable(doc("b.jpg"));
  EXPECT_TRUE(b.ok);
  EXPECT_EQ(b.w, 48);
  EXPECT_EQ(b.h, 32);
  for (const char* bad : {"cut.jpg", "cut.png", "text.png", "missing.png"})
    EXPECT_FALSE(imageLoadable(doc(bad)).ok) << bad;
}

}  // namespace

namespace {

using FileTimes = Files;

TEST_F(FileTimes, WritesTakeTheVirtualWallClockAndCanBeRestamped) {
  ASSERT_TRUE(writeAll(doc("real.txt"), "r"));
  EXPECT_NEAR(attributes(doc("real.txt"))->modification, static_cast<double>(std::time(nullptr)), 5)
      << "the real clock leaves the system's stamp";

  // From here on writes are stamped with the engine's own time, so the checks below can be exact
  // instead of allowing five seconds.
  engine.wall().set(1'000'000);
  ASSERT_TRUE(writeAll(doc("a.txt"), "a"));
  EXPECT_EQ(attributes(doc("a.txt"))->modification, 1'000'000);
  engine.wall().advance(60);
  ASSERT_TRUE(append(doc("a.txt"), "b"));
  EXPECT_EQ(attributes(doc("a.txt"))->modification, 1'000'060);
  engine.wall().advance(60);
  ASSERT_TRUE(copy(doc("a.txt"), doc("b.txt"), false));
  ASSERT_TRUE(atomicReplace(doc("c.txt"), "c"));
  // A copy is stamped with the moment of copying, 1'000'120, not with its source's 1'000'060.
  EXPECT_EQ(attributes(doc("b.txt"))->modification, 1'000'120);
  EXPECT_EQ(attributes(doc("c.txt"))->modification, 1'000'120);
  ASSERT_TRUE(rename(doc("c.txt"), doc("d.txt")));
  engine.wall().advance(60);
  EXPECT_EQ(attributes(doc("d.txt"))->modification, 1'000'120) << "a rename writes nothing";

  ASSERT_TRUE(setModification(doc("d.txt"), 12.5));
  // Half a second survives, so stamps are not cut to whole seconds.
  EXPECT_EQ(attributes(doc("d.txt"))->modification, 12.5);
  EXPECT_EQ(setModification(doc("none.txt"), 1).error, "No such file or directory");
}

}  // namespace

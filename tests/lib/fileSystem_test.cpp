/*
 * Checks the file layer that maps directory codes to folders and saves JSON, optionally enciphered
 * and with a ".bk" copy of the previous generation. The fixture gives a test temporary root
 * folders, a cipher key, a captured log and a snapshot folder named "default". The file layer does
 * the work under test, while raw() and put() go around it to inspect or damage the bytes on disk.
 * Parameterised cases pass their body to run(), which executes it directly or inside a task. A
 * closing test without the fixture covers logging when no logger is set.
 */
#include <gtest/gtest.h>

#include <cairo.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "lib/cipher.hpp"
#include "lib/cowork.hpp"
#include "lib/fileSystem.hpp"
#include "tests/harness/runtime.hpp"
#include "tests/harness/temp_roots.hpp"

namespace {

using morvane::Json;

// Every case runs twice: on the test's own stack and inside a task, where scene events, session
// loads and saves run on a task's stack.
struct FileLayer : ::testing::TestWithParam<bool> {
  eng::Engine engine;
  // Resources start fresh as well, because the image test writes its own files there.
  morvane::testing::TempRoots roots{morvane::testing::TempRoots::Resources::Fresh};
  morvane::FILE file;
  std::vector<std::string> logged;

  // The key must be set before anything enciphered is saved or loaded. Captured log lines let
  // tests count failures exactly.
  void SetUp() override {
    morvane::setCipherKey({"7395", "97531864208fdbca"});
    file.setLogger([this](const std::string& line) { logged.push_back(line); });
    file.setSnapshotDir("default");
  }
  // Spells the expected path out by hand instead of asking getPath(), so a mistake in the mapping
  // can't hide itself.
  std::string doc(const std::string& name) { return roots.documents() + "/default/" + name; }
  std::string raw(const std::string& name) { return eng::io::readAll(doc(name)).value_or("<none>"); }
  void put(const std::string& name, const std::string& bytes) { ASSERT_TRUE(eng::io::writeAll(doc(name), bytes)); }

  // A fatal assertion inside the body only leaves the body, so done still becomes true and the
  // original failure is the one reported.
  void run(const std::function<void()>& body) {
    if (!GetParam()) return body();
    std::vector<std::string> errors;
    // An exception thrown in a task doesn't reach the test, so the engine's error hook collects it
    // and the list is compared with empty at the end.
    engine.onUnhandledError([&](const eng::ErrorInfo& e) { errors.push_back(e.message); });
    bool done = false;
    morvane::SYNC([&] {
      body();
      done = true;
    });
    // The step limit turns a body that never finishes into a failed check instead of a hang.
    for (int i = 0; i < 5 && !done; ++i) engine.step();
    EXPECT_TRUE(done);
    EXPECT_EQ(errors, std::vector<std::string>{});
  }
};

INSTANTIATE_TEST_SUITE_P(, FileLayer, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "InTask" : "OnTheMainStack"; });

TEST_P(FileLayer, DirectoryCodesAndTheSnapshotFolder) {
  run([&] {
    EXPECT_EQ(file.getDir("doc"), roots.documents());
    EXPECT_EQ(file.getDir("res"), roots.resources());
    // No code at all means the resource folder.
    EXPECT_EQ(file.getDir(std::nullopt), roots.resources());
    EXPECT_EQ(file.getDir("tmp"), roots.temporary());
    EXPECT_EQ(file.getDir(eng::io::Dir::Temporary), roots.temporary());
    // "url" is a legal code without a folder: getDir() gives nothing, and getPath() below returns
    // the name unchanged, spaces and query included.
    EXPECT_FALSE(file.getDir("url"));
    try {
      file.getDir("home");
      ADD_FAILURE() << "no error";
    } catch (const morvane::ProgrammingError& e) {
      EXPECT_STREQ(e.what(), "getDir()參數必須為\"doc\"或\"res\"或\"tmp\"或\"url\"或\"nil\"");
    }
    EXPECT_EQ(file.getPath("http://h/a b?x=1", "url"), "http://h/a b?x=1");
    EXPECT_EQ(file.getPath("a/b.es", "tmp"), roots.temporary() + "/a/b.es");

    EXPECT_EQ(file.getSnapshotDir(), "default");
    EXPECT_EQ(file.getPath("_USER.es", "doc"), doc("_USER.es"));
    // Without a directory argument data goes to "doc", and so into the snapshot folder.
    file.saveData("x.es", 1);
    EXPECT_TRUE(eng::io::exists(doc("x.es")));
    EXPECT_TRUE(file.exists("x.es", "doc"));
    // Clearing the snapshot folder makes "doc" mean the documents root again, so the same file is
    // now reached only as "default/x.es".
    file.setSnapshotDir();
    EXPECT_FALSE(file.getSnapshotDir());
    EXPECT_FALSE(file.exists("x.es", "doc"));
    EXPECT_TRUE(file.exists("default/x.es", "doc"));
    EXPECT_TRUE(file.exists("default", "doc"));  // a folder exists too
    file.setSnapshotDir("snapshot/20260101_120000");
    // Setting a snapshot folder also creates it, parents included.
    EXPECT_TRUE(eng::io::exists(roots.documents() + "/snapshot/20260101_120000"));
    EXPECT_EQ(file.getPath("a", "doc"), roots.documents() + "/snapshot/20260101_120000/a");
  });
}

TEST_P(FileLayer, FoundationADirectoryHandleIsPassedThrough) {
  run([&] {
    // The handle names the documents root itself, while the code "doc" adds the snapshot folder.
    // The same name can therefore stand for two different files.
    EXPECT_EQ(file.getPath("a.es", eng::io::Dir::Documents), roots.documents() + "/a.es");
    EXPECT_EQ(file.getPath("a.es", "doc"), doc("a.es"));
    file.saveData("a.es", 1, eng::io::Dir::Documents);
    EXPECT_TRUE(eng::io::exists(roots.documents() + "/a.es"));
    EXPECT_EQ(file.loadData("a.es", nullptr, eng::io::Dir::Documents), 1);
    EXPECT_EQ(file.loadData("a.es", "none"), "none") << "not in the snapshot folder";
  });
}

TEST_P(FileLayer, FoundationCopyLogsEachFailureAndLeavesNoFileBehind) {
  run([&] {
    ASSERT_TRUE(file.save("x", "a.txt", "doc"));
    file.mkdir("folder", "doc");
    // The source opens but the target's parent folder is missing, so the failure comes from the
    // target side.
    EXPECT_FALSE(file.copy("a.txt", "doc", "no/such/b.txt", "doc", true));
    EXPECT_EQ(logged, std::vector<std::string>{"writeFileName open error!"});
    logged.clear();
    EXPECT_FALSE(file.copy("folder", "doc", "c.txt", "doc", true));  // a folder does not read
    EXPECT_EQ(logged, std::vector<std::string>{"read error!"});
    logged.clear();
    EXPECT_FALSE(file.copy("missing", "doc", "c.txt", "doc", true));
    EXPECT_TRUE(logged.empty()) << "a source that does not open is no error line";
    // Lists the whole folder, so an empty or partial c.txt left by a failed copy would show up.
    std::vector<std::string> names;
    for (const auto& e : file.scanDir("", "doc")) names.push_back(e.name);
    EXPECT_EQ(names, (std::vector<std::string>{"a.txt", "folder"}));
  });
}

TEST_P(FileLayer, FoldersFilesAndCopies) {
  run([&] {
    // Creates the missing parent as well and accepts a trailing slash.
    file.mkdir("log/2026/", "doc");
    ASSERT_TRUE(file.save("line", "log/2026/a.txt", "doc"));
    ASSERT_TRUE(file.save("中", "log/b.txt", "doc"));
    const auto entries = file.scanDir("log", "doc");
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].name, "2026");
    EXPECT_EQ(entries[0].attr.mode, eng::io::Kind::Directory);
    EXPECT_EQ(entries[1].name, "b.txt");
    EXPECT_EQ(entries[1].path, doc("log/b.txt"));
    // Size counts bytes, not characters: this one character takes three bytes in UTF-8.
    EXPECT_EQ(entries[1].attr.size, 3u);
    EXPECT_TRUE(file.scanDir("none", "doc").empty());

    EXPECT_EQ(file.load("log/b.txt", "doc"), "中");
    EXPECT_FALSE(file.load("none", "doc"));
    EXPECT_FALSE(file.save("x", "no/such/folder/f", "doc"));
    EXPECT_EQ(logged.back(), "Error writing data to file.");

    // The last argument allows overwriting. With false an existing target makes the copy fail and
    // keeps its content.
    EXPECT_FALSE(file.copy("log/b.txt", "doc", "log/2026/a.txt", "doc", false));
    EXPECT_EQ(file.load("log/2026/a.txt", "doc"), "line");
    EXPECT_TRUE(file.copy("log/b.txt", "doc", "c.txt", "tmp", false));
    EXPECT_EQ(eng::io::readAll(roots.temporary() + "/c.txt"), "中");
    EXPECT_FALSE(file.copy("missing", "doc", "log/b.txt", "doc", true));
    EXPECT_EQ(file.load("log/b.txt", "doc"), "中");  // a failed copy leaves the target alone

    EXPECT_TRUE(file.delete_("log/b.txt", "doc"));
    // The second delete finds nothing and passes on the system's error text.
    EXPECT_EQ(file.delete_("log/b.txt", "doc").error, "No such file or directory");
    // Removes only empty folders, so the folder survives until its file is deleted.
    file.rmdir("log/2026", "doc");
    EXPECT_TRUE(file.exists("log/2026", "doc"));  // not empty
    EXPECT_TRUE(file.delete_("log/2026/a.txt", "doc"));
    file.rmdir("log/2026", "doc");
    EXPECT_FALSE(file.exists("log/2026", "doc"));
  });
}

TEST_P(FileLayer, ImagesInResourcesCountOnlyWhenTheyLoad) {
  run([&] {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4, 4);
    // The upper-case ending makes sure the image check doesn't depend on the case of the name.
    cairo_surface_write_to_png(s, (roots.resources() + "/Logo.PNG").c_str());
    cairo_surface_destroy(s);
    ASSERT_TRUE(eng::io::writeAll(roots.resources() + "/fake.jpg.txt", "text"));
    ASSERT_TRUE(eng::io::writeAll(roots.resources() + "/plain.txt", "text"));
    put("fake.png", "text");
    EXPECT_TRUE(file.exists("Logo.PNG"));
    EXPECT_FALSE(file.exists("fake.jpg.txt"));  // holds ".jpg": must load as an image
    EXPECT_TRUE(file.exists("plain.txt"));
    EXPECT_TRUE(file.exists("fake.png", "doc"));  // outside "res" only presence counts
    // The same text file passes exists() in "doc" but fails here, because this call tries to load
    // it as an image.
    EXPECT_FALSE(file.imgExists("fake.png", "doc"));
    EXPECT_FALSE(file.exists(std::nullopt));
  });
}

TEST_P(FileLayer, SavedFileGenerations) {
  run([&] {
    file.saveData("n.es", nullptr);
    EXPECT_EQ(raw("n.es"), "null");
    // A saved null is a real value, so it comes back as null; the default 5 is for a file that
    // isn't there.
    EXPECT_EQ(file.loadData("n.es", 5), Json(nullptr));
    EXPECT_EQ(file.loadData("missing.es", 5), 5);

    file.saveData("t.es", "abc", "doc", false, true);
    EXPECT_EQ(raw("t.es"), "\"abc\"");
    // On a first save there is no earlier generation, so the backup receives the same content as
    // the main file.
    EXPECT_EQ(raw("t.es.bk"), "\"abc\"");
    ASSERT_TRUE(file.delete_("t.es", "doc"));
    EXPECT_EQ(file.loadData("t.es", nullptr, "doc", false, true), "abc");
    // The backup still exists but wasn't asked for, so the caller gets its default.
    EXPECT_EQ(file.loadData("t.es", 7, "doc", false, false), 7);

    file.saveData("g.es", "a", "doc", true, true);
    // The second save first keeps the previous main file: "b" becomes current and "a" moves to the
    // backup.
    file.saveData("g.es", "b", "doc", true, true);
    EXPECT_EQ(morvane::opensslDecode(raw("g.es"), morvane::cipherKey()), "\"b\"");
    EXPECT_EQ(morvane::opensslDecode(raw("g.es.bk"), morvane::cipherKey()), "\"a\"");
    EXPECT_EQ(file.loadData("g.es", nullptr, "doc", true, true), "b");
    EXPECT_EQ(file.loadData("g.es", 9), Json(nullptr));  // enciphered text read as plain: not JSON
    // The two mismatches differ: a text that can't be deciphered gives the default, one that is
    // read but isn't JSON gives null.
    EXPECT_EQ(file.loadData("t.es.bk", 9, "doc", true), 9);  // plain text read deciphered: default

    // 1e19 lies above the largest signed 64-bit integer, about 9.22e18, so it must travel as a
    // floating-point number.
    const Json record = {{"coin", 1e19}, {"nick", "小明"}, {"list", {1, 2, 3}}};
    file.saveData("r.es", record, "doc", true);
    EXPECT_EQ(file.loadData("r.es", nullptr, "doc", true), record);
    EXPECT_EQ(file.loadData("r.es", nullptr, "doc", true)["coin"].get<double>(), 1e19);
  });
}

TEST_P(FileLayer, DamagedMainFileFallsBackToItsBackupAndNeverReplacesIt) {
  run([&] {
    file.saveData("_USER.es", {{"v", 1}}, "doc", true, true);
    file.saveData("_USER.es", {{"v", 2}}, "doc", true, true);
    const std::string goodBackup = raw("_USER.es.bk");
    // Three kinds of damage: text that isn't cipher output, a file cut after 20 bytes, and an
    // empty file.
    for (const std::string& damage : {std::string("garbage!"), raw("_USER.es").substr(0, 20), std::string()}) {
      put("_USER.es", damage);
      EXPECT_EQ(file.loadData("_USER.es", nullptr, "doc", true, true), Json({{"v", 1}})) << damage;
      EXPECT_EQ(file.loadData("_USER.es", 0, "doc", true, false), 0);
    }
    // Saving normally turns the old main file into the backup. Here the main file is damaged, so
    // that step has to be skipped or the last good generation would be lost.
    file.saveData("_USER.es", {{"v", 3}}, "doc", true, true);  // over a damaged main file
    EXPECT_EQ(raw("_USER.es.bk"), goodBackup);
    EXPECT_EQ(file.loadData("_USER.es", nullptr, "doc", true, true), Json({{"v", 3}}));

    // Plain files: a main file that is not JSON gives nothing without a backup, the backup with one.
    file.saveData("p.es", {1, 2}, "doc", false, true);
    put("p.es", "[1,");
    // Plain text that opens but doesn't parse gives null, not the default 4.
    EXPECT_EQ(file.loadData("p.es", 4, "doc", false, false), Json(nullptr));
    EXPECT_EQ(file.loadData("p.es", 4, "doc", false, true), Json({1, 2}));
  });
}

TEST_P(FileLayer, InterruptedSaveLeavesThePreviousFileLoadable) {
  run([&] {
    const Json small = {{"v", "before"}};
    file.saveData("_SESSION.es", small, "doc", true, true);
    const Json big = {{"v", std::string(8000, 'x')}};
    {
      // Files can't grow past 4096 bytes in this scope. The small record fits but the one of 8000
      // characters doesn't, so the write breaks off partway. The scope ends before the loads
      // below.
      morvane::testing::FileSizeLimit limit(4096);
      file.saveData("_SESSION.es", big, "doc", true, true);
    }
    EXPECT_EQ(file.loadData("_SESSION.es", nullptr, "doc", true, true), small);
    // The failed save must leave both generations readable, not just one of them.
    EXPECT_EQ(file.loadData("_SESSION.es.bk", nullptr, "doc", true), small);
    EXPECT_EQ(std::count(logged.begin(), logged.end(), "Error writing data to file."), 2);  // and the retry
    const auto left = eng::io::list(roots.documents() + "/default").value();
    EXPECT_EQ(left, (std::vector<std::string>{"_SESSION.es", "_SESSION.es.bk"}));  // no temporary file
  });
}

TEST_P(FileLayer, RandomAndTruncatedBytesNeverBreakLoadData) {
  run([&] {
    const Json good = {{"a", {1, 2, 3}}, {"b", "中文"}};
    // A fixed seed keeps the random inputs the same on each run, so a failure can be repeated.
    eng::Rng rng(99);
    std::vector<std::string> inputs;
    for (bool encrypt : {false, true}) {
      file.saveData("f.es", good, "doc", encrypt, false);
      const std::string whole = raw("f.es");
      // Takes about 60 cuts at most: a 100-byte file moves on by 1 + 100/60 = 2 bytes and gives
      // 50. The first is empty, and the whole file is never among them.
      for (std::size_t n = 0; n < whole.size(); n += 1 + whole.size() / 60) inputs.push_back(whole.substr(0, n));
    }
    for (int i = 0; i < 200; ++i) {
      std::string bytes(static_cast<std::size_t>(rng.uniformInt(2, 300)), '\0');
      for (char& c : bytes) c = static_cast<char>(rng.uniformInt(0, 255));
      inputs.push_back(bytes);
    }
    inputs.push_back(std::string(100000, '['));  // deep nesting
    inputs.push_back("\"\xff\xfe\"");             // not UTF-8

    // Written under the backup's own name, so only loads that ask for a backup use it, and no
    // later step replaces it.
    file.saveData("f.es.bk", good, "doc", false, false);
    for (const std::string& bytes : inputs) {
      put("f.es", bytes);
      // Parsing the same bytes without exceptions gives the expected value, because a random input
      // may happen to be valid JSON.
      const Json parsed = Json::parse(bytes, nullptr, false);
      const Json plain = parsed.is_discarded() ? Json(nullptr) : parsed;
      EXPECT_EQ(file.loadData("f.es", "def", "doc", false, false), plain);
      const Json decoded = file.loadData("f.es", "def", "doc", true, false);
      // Either the bytes can't be deciphered, which gives the default, or the result isn't JSON,
      // which gives null. No damaged input may give a record.
      EXPECT_TRUE(decoded == "def" || decoded.is_null()) << decoded.dump();
      // With its backup, a damaged main file always gives the good generation back.
      EXPECT_EQ(file.loadData("f.es", "def", "doc", false, true), parsed.is_discarded() ? good : parsed);
    }
  });
}

TEST_P(FileLayer, FoundationLargeFilesLoadWholeAndDeepNestingIsRefused) {
  run([&] {
    Json big = Json::array();  // a large player file, about 1 MB of text
    for (int i = 0; i < 20000; ++i) big.push_back({{"id", i}, {"name", "道具" + std::to_string(i)}, {"n", {i, -i}}});
    file.saveData("_USER.es", big, "doc", true, true);
    file.saveData("_USER.es", big, "doc", true, true);  // copies the whole file into the backup
    EXPECT_EQ(file.loadData("_USER.es", nullptr, "doc", true, true), big);
    EXPECT_EQ(file.loadData("_USER.es.bk", nullptr, "doc", true), big);

    // Valid JSON: nested up to the limit it loads; deeper it is refused like a damaged file.
    const auto nested = [](int depth, bool records) {
      // Depth 2 gives "[[1]]", or with records {"a":{"a":1}}, so arrays and objects are both held
      // to the limit.
      std::string text;
      for (int i = 0; i < depth; ++i) text += records ? "{\"a\":" : "[";
      text += "1";
      for (int i = 0; i < depth; ++i) text += records ? "}" : "]";
      return text;
    };
    for (const bool records : {false, true}) {
      put("deep.es", nested(morvane::kMaxJsonDepth, records));
      // Comparing the dumped text proves that no level was lost; the built text has no spaces,
      // just like the dump.
      EXPECT_EQ(file.loadData("deep.es", "def").dump(), nested(morvane::kMaxJsonDepth, records));
      // One level past the limit tests the exact edge, while 100000 would exhaust the stack if
      // depth were followed by recursion before being refused.
      for (const int depth : {morvane::kMaxJsonDepth + 1, 100000}) {
        put("deep.es", nested(depth, records));
        EXPECT_EQ(file.loadData("deep.es", "def"), Json(nullptr)) << depth;
        put("deep.es.bk", "[2]");
        EXPECT_EQ(file.loadData("deep.es", "def", "doc", false, true), Json({2})) << depth;
        // Removes the backup so the next depth starts without one.
        ASSERT_TRUE(file.delete_("deep.es.bk", "doc"));
      }
    }
  });
}

TEST(FileLayerLog, FailuresGoToTheDebugLogWithoutALogger) {
  // Collects the debug log, where lines must go because this file object is never given a logger.
  morvane::testing::Runtime rt;
  morvane::testing::TempRoots roots;
  morvane::FILE file;
  // With no snapshot folder set, this lands directly in the documents root. A folder can't be
  // opened for writing, so the save below is sure to fail.
  file.mkdir("taken", "doc");
  EXPECT_FALSE(file.save("x", "taken", "doc")) << "a folder stands where the file should go";
  EXPECT_EQ(rt.log, std::vector<std::string>{"Error writing data to file."});
}

}  // namespace

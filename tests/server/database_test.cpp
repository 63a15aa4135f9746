// The server's database under writers on many threads, and readers beside an open write.
#include "server/database.hpp"
#include "server/form.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace morvane::test {
namespace {

using server::Database;

// Every test works on one database file in a directory named after the process id, emptied before
// the test and removed after it. The Database objects are locals of the test bodies, so they are
// destroyed before TearDown deletes the directory beneath them.
class DatabaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string path() const { return (dir_ / "db.sqlite").string(); }

 private:
  std::filesystem::path dir_ =
      std::filesystem::temp_directory_path() / ("morvane-db-" + std::to_string(::getpid()));
};

// Writers commit together; each transaction that throws, by its own refusal or by a failed
// statement, leaves nothing behind and takes no other writer's work with it.
TEST_F(DatabaseTest, ConcurrentWritersKeepExactlyTheirAcknowledgedWork) {
  constexpr int kThreads = 8, kEach = 150;
  enum class Kind { Stored, Refused, FailedStatement, Single };
  // The outcome depends on the step number alone, so the check after reopening can work out which
  // keys must exist without any record from the threads. Of 150 steps, 38 are Stored and 37
  // Single, so 75 rows per writer stay, 600 in all.
  const auto kindOf = [](int i) {
    switch (i % 4) {
      case 1: return Kind::Refused;
      case 2: return Kind::FailedStatement;
      case 3: return Kind::Single;
      default: return Kind::Stored;
    }
  };
  {
    Database db(path());
    db.script("CREATE TABLE t(k INTEGER PRIMARY KEY, n INTEGER NOT NULL DEFAULT 0)");
    std::vector<std::thread> writers;
    for (int w = 0; w < kThreads; ++w)
      writers.emplace_back([&, w] {
        for (int i = 0; i < kEach; ++i) {
          // Key ranges of the writers never overlap: writer 2 at step 5 uses 2 * 150 + 5 = 305. A
          // duplicate key therefore arises only where a step inserts its own key again.
          const std::int64_t k = w * kEach + i;
          switch (kindOf(i)) {
            case Kind::Stored: {
              const std::int64_t changed = db.transaction([&] {
                db.exec("INSERT INTO t(k) VALUES(?)", {k});
                // Raises the default 0 to 1, the value a Single step inserts directly, so one
                // expected value serves both kinds. A lost UPDATE would show as 0.
                db.exec("UPDATE t SET n = n + 1 WHERE k = ?", {k});
                return db.changes();
              });
              EXPECT_EQ(changed, 1);
              break;
            }
            case Kind::Refused:
              EXPECT_THROW(db.transaction([&] {
                db.exec("INSERT INTO t(k) VALUES(?)", {k});
                throw server::Refusal{"refused", "", ""};
              }),
                           server::Refusal);
              break;
            case Kind::FailedStatement:
              EXPECT_THROW(db.transaction([&] {
                db.exec("INSERT INTO t(k) VALUES(?)", {k});
                db.exec("INSERT INTO t(k) VALUES(?)", {k});  // the same key again
              }),
                           std::runtime_error);
              break;
            case Kind::Single:
              db.exec("INSERT INTO t(k, n) VALUES(?, 1)", {k});
              // This insert leaves out n, so had it replaced the row instead of failing, the later
              // check would read 0 rather than 1.
              EXPECT_THROW(db.exec("INSERT INTO t(k) VALUES(?)", {k}), std::runtime_error);
              break;
          }
        }
      });
    for (std::thread& t : writers) t.join();
    EXPECT_THROW(db.transaction([&] { db.transaction([] {}); }), std::logic_error);
  }
  // The first Database went out of scope with the block above, so these checks read what a fresh
  // open finds in the file.
  Database reopened(path());
  EXPECT_EQ(reopened.one("PRAGMA integrity_check")->at(0), "ok");
  for (int w = 0; w < kThreads; ++w)
    for (int i = 0; i < kEach; ++i) {
      const auto row = reopened.one("SELECT n FROM t WHERE k = ?", {static_cast<std::int64_t>(w * kEach + i)});
      const bool kept = kindOf(i) == Kind::Stored || kindOf(i) == Kind::Single;
      // Must stop the test on a mismatch, since the row is dereferenced next.
      ASSERT_EQ(row.has_value(), kept) << "writer " << w << " step " << i;
      if (kept) {
        EXPECT_EQ(row->at(0), "1") << "writer " << w << " step " << i;
      }
    }
}

// A read, alone or in a snapshot, sees the last committed state at once while a writer's
// transaction is still open; the write is seen once committed.
TEST_F(DatabaseTest, ReadsDoNotWaitForAnOpenWrite) {
  Database db(path());
  db.script("CREATE TABLE t(k INTEGER PRIMARY KEY, n INTEGER NOT NULL)");
  db.exec("INSERT INTO t(k, n) VALUES(1, 0)");
  std::promise<void> inside, release;
  std::thread writer([&] {
    db.transaction([&] {
      db.exec("UPDATE t SET n = 5 WHERE k = 1");
      inside.set_value();
      release.get_future().wait();
    });
  });
  // Without this wait the reads could run before the UPDATE and prove nothing. A read that did
  // block on the writer would hang the test here, because the release comes only after both reads.
  inside.get_future().wait();
  EXPECT_EQ(db.one("SELECT n FROM t WHERE k = 1")->at(0), "0");
  EXPECT_EQ(db.snapshot([&] { return db.one("SELECT n FROM t WHERE k = 1")->at(0); }), "0");
  release.set_value();
  writer.join();
  EXPECT_EQ(db.one("SELECT n FROM t WHERE k = 1")->at(0), "5");
}

}  // namespace
}  // namespace morvane::test

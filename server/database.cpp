#include "server/database.hpp"

#include "server/net/handler_fibers.hpp"

#include <sqlite3.h>

#include <stdexcept>

namespace morvane::server {

namespace {

[[noreturn]] void fail(sqlite3* db, const std::string& what) {
  throw std::runtime_error("[server] sqlite " + what + ": " + (db ? sqlite3_errmsg(db) : "no connection"));
}

// Steps a prepared statement to its end, resetting it in every case.
struct Reset {
  sqlite3_stmt* s;
  ~Reset() {
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
  }
};

std::atomic<std::uint64_t> nextSerial{1};

// The log is copied back each time it has grown by this many pages, beside the writers; once it is
// longer than the second figure, the rest is copied with writers held back so that it starts again.
constexpr int kCheckpointPages = 1000, kRestartPages = 8000;

const std::string kBegin = "BEGIN", kBeginImmediate = "BEGIN IMMEDIATE", kCommit = "COMMIT", kRollback = "ROLLBACK",
                  kSavepoint = "SAVEPOINT writer", kRelease = "RELEASE writer", kRollbackTo = "ROLLBACK TO writer";

}  // namespace

// One thread's connection: used by that thread only, so SQLite's own locking is off.
struct Database::Connection {
  explicit Connection(const std::string& path) {
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
      const std::string why = db ? sqlite3_errmsg(db) : "out of memory";
      sqlite3_close(db);
      throw std::runtime_error("[server] sqlite open " + path + ": " + why);
    }
    sqlite3_busy_timeout(db, 5000);
    // Committed transactions survive a killed process in WAL mode without a sync per commit. A log
    // that grew long is cut back once it has been copied.
    run("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON; "
        "PRAGMA journal_size_limit=67108864;");
  }
  ~Connection() {
    for (auto& [sql, s] : statements) sqlite3_finalize(s);
    sqlite3_close(db);
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  void run(const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
      const std::string text = error ? error : "?";
      sqlite3_free(error);
      throw std::runtime_error("[server] sqlite script: " + text);
    }
  }

  // A fixed statement without values or rows (BEGIN, COMMIT), prepared once.
  void step(const std::string& sql) {
    sqlite3_stmt* s = prepare(sql, {});
    Reset reset{s};
    if (sqlite3_step(s) != SQLITE_DONE) fail(db, sql);
  }

  sqlite3_stmt* prepare(const std::string& sql, std::initializer_list<Value> params) {
    auto it = statements.find(sql);
    if (it == statements.end()) {
      sqlite3_stmt* s = nullptr;
      if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) != SQLITE_OK) fail(db, "prepare");
      it = statements.emplace(sql, s).first;
    }
    sqlite3_stmt* s = it->second;
    int i = 1;
    for (const Value& v : params) {
      int rc = SQLITE_OK;
      if (std::holds_alternative<std::nullptr_t>(v)) rc = sqlite3_bind_null(s, i);
      else if (auto n = std::get_if<std::int64_t>(&v)) rc = sqlite3_bind_int64(s, i, *n);
      else if (auto d = std::get_if<double>(&v)) rc = sqlite3_bind_double(s, i, *d);
      else {
        const std::string& t = std::get<std::string>(v);
        rc = sqlite3_bind_text(s, i, t.data(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
      }
      if (rc != SQLITE_OK) {
        sqlite3_clear_bindings(s);
        fail(db, "bind");
      }
      ++i;
    }
    return s;
  }

  sqlite3* db = nullptr;
  bool inTransaction = false;
  std::unordered_map<std::string, sqlite3_stmt*> statements;
};

Database::Database(const std::string& path) : path_(path), serial_(nextSerial++) {
  // SQLite's count of its memory takes one lock for the whole process on every allocation; it is
  // left out when this is the process's first use of SQLite (else the call is refused, harmlessly).
  static const bool uncounted = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;
  (void)uncounted;
  connection();  // opens the file now, so a bad path fails here
  checkpointer_ = std::thread([this] { checkpoints(); });
  committer_ = std::thread([this] { writes(); });
}

Database::~Database() {
  {
    std::lock_guard lock(queue_);
    stopping_ = true;
  }
  queued_.notify_one();
  committer_.join();  // after every queued write is committed
  {
    std::lock_guard lock(checkpoint_);
    closing_ = true;
  }
  checkpointWanted_.notify_one();
  checkpointer_.join();
}

// Called after every commit with the log's length in pages: once it has grown by a checkpoint's
// worth since the last one, the checkpoint thread is woken, instead of the committing writer
// copying the log back itself.
int Database::walWritten(void* self, sqlite3*, const char*, int pages) {
  auto* d = static_cast<Database*>(self);
  const int last = d->logAtCheckpoint_.load(std::memory_order_relaxed);
  // A log shorter than at the last checkpoint has been started again from its beginning.
  if (pages - (pages < last ? 0 : last) < kCheckpointPages) return SQLITE_OK;
  {
    std::lock_guard lock(d->checkpoint_);
    if (d->logLong_) return SQLITE_OK;
    d->logLong_ = true;
  }
  d->checkpointWanted_.notify_one();
  return SQLITE_OK;
}

// Copies the log back, most of it while writers go on (a passive checkpoint takes no writer lock);
// the last connection to close copies what is left.
void Database::checkpoints() {
  std::unique_ptr<Connection> own;
  try {
    own = std::make_unique<Connection>(path_);
  } catch (const std::exception&) {
    return;  // the file is gone: the writers' own connections fail and say so
  }
  std::unique_lock lock(checkpoint_);
  for (;;) {
    checkpointWanted_.wait(lock, [this] { return logLong_ || closing_; });
    if (closing_) break;
    logLong_ = false;
    lock.unlock();
    int log = 0, copied = 0;
    if (sqlite3_wal_checkpoint_v2(own->db, nullptr, SQLITE_CHECKPOINT_PASSIVE, &log, &copied) == SQLITE_OK)
      logAtCheckpoint_.store(log, std::memory_order_relaxed);
    if (log >= kRestartPages) {
      // What was written meanwhile is copied with the writers held back, so that the log is copied
      // whole and the next writer starts it again from its beginning instead of making it longer.
      std::lock_guard writing(writer_);
      if (sqlite3_wal_checkpoint_v2(own->db, nullptr, SQLITE_CHECKPOINT_PASSIVE, &log, &copied) == SQLITE_OK)
        logAtCheckpoint_.store(log, std::memory_order_relaxed);
    }
    lock.lock();
  }
}

namespace {

// The connection this thread last used, and the database it belongs to.
thread_local std::uint64_t cachedSerial = 0;
thread_local void* cached = nullptr;

}  // namespace

Database::Connection& Database::connection() {
  if (cachedSerial == serial_) return *static_cast<Connection*>(cached);
  std::lock_guard lock(pool_);
  std::unique_ptr<Connection>& slot = connections_[std::this_thread::get_id()];
  if (!slot) {
    try {
      slot = std::make_unique<Connection>(path_);
      sqlite3_wal_hook(slot->db, &Database::walWritten, this);
    } catch (...) {
      connections_.erase(std::this_thread::get_id());
      throw;
    }
  }
  cachedSerial = serial_;
  cached = slot.get();
  return *slot;
}

void Database::write(void (*run)(void*), void* context) {
  if (connection().inTransaction) throw std::logic_error("[server] transactions do not nest");
  Job job{run, context, net::currentFiber()};
  bool idle = false;
  {
    std::lock_guard lock(queue_);
    waiting_.push_back(&job);
    idle = writerIdle_;
    writerIdle_ = false;
  }
  if (idle) queued_.notify_one();
  if (job.fiber) net::park(*job.fiber);
  else job.wake.acquire();
  if (job.error) std::rethrow_exception(job.error);
}

// Commits whatever waits, group after group, until the database closes with nothing waiting.
void Database::writes() {
  std::vector<Job*> group;
  std::unique_lock lock(queue_);
  for (;;) {
    if (waiting_.empty()) {
      if (stopping_) return;
      writerIdle_ = true;
      queued_.wait(lock, [this] { return !waiting_.empty() || stopping_; });
      writerIdle_ = false;
      continue;
    }
    group.swap(waiting_);
    lock.unlock();
    commitGroup(group);
    // A woken writer may return at once, taking its job with it: nothing of a job is touched after.
    for (Job* j : group) {
      if (net::HandlerFiber* fiber = j->fiber) net::wake(*fiber);
      else j->wake.release();
    }
    group.clear();
    lock.lock();
  }
}

void Database::commitGroup(const std::vector<Job*>& group) {
  std::lock_guard lock(writer_);
  // Every group is written on one connection: its pages stay cached from one group to the next,
  // since no other connection writes.
  if (!writing_) {
    try {
      writing_ = std::make_unique<Connection>(path_);
      sqlite3_wal_hook(writing_->db, &Database::walWritten, this);
    } catch (...) {
      for (Job* j : group) j->error = std::current_exception();
      return;
    }
  }
  Connection& c = *writing_;
  // The writer thread's statements go to that connection.
  cachedSerial = serial_;
  cached = &c;
  std::vector<Job*> done;  // run without fault in the open transaction
  const auto refuse = [](const std::vector<Job*>& jobs, const std::exception_ptr& why) {
    for (Job* j : jobs)
      if (!j->error) j->error = why;
  };
  // Null when the transaction began, else why not.
  const auto begin = [&]() -> std::exception_ptr {
    try {
      c.step(kBeginImmediate);
      return nullptr;
    } catch (...) {
      return std::current_exception();
    }
  };
  if (const std::exception_ptr failed = begin()) return refuse(group, failed);
  c.inTransaction = true;
  for (Job* j : group) {
    try {
      c.step(kSavepoint);
      j->run(j->context);
      c.step(kRelease);
      done.push_back(j);
      continue;
    } catch (...) {
      j->error = std::current_exception();
    }
    if (!sqlite3_get_autocommit(c.db)) {
      // Undoes this writer's work alone; the savepoint survives a failed statement.
      try {
        c.step(kRollbackTo);
        c.step(kRelease);
        continue;
      } catch (...) {
      }
    }
    // SQLite ended the whole transaction: the writers before this one are not stored either, and the
    // rest go on in a new one.
    if (!sqlite3_get_autocommit(c.db)) {
      try {
        c.step(kRollback);
      } catch (...) {
      }
    }
    refuse(done, std::make_exception_ptr(std::runtime_error("[server] sqlite transaction rolled back")));
    done.clear();
    if (const std::exception_ptr failed = begin()) {
      c.inTransaction = false;
      return refuse(group, failed);
    }
  }
  c.inTransaction = false;
  try {
    c.step(kCommit);
  } catch (...) {
    // Nothing of the group is stored: every writer that had succeeded hears why.
    const std::exception_ptr failed = std::current_exception();
    if (!sqlite3_get_autocommit(c.db)) {
      try {
        c.step(kRollback);
      } catch (...) {
      }
    }
    refuse(done, failed);
  }
}

void Database::beginRead() {
  Connection& c = connection();
  if (c.inTransaction) throw std::logic_error("[server] transactions do not nest");
  c.step(kBegin);
  c.inTransaction = true;
}

void Database::commit() {
  Connection& c = connection();
  c.step(kCommit);
  c.inTransaction = false;
}

void Database::rollback() {
  Connection& c = connection();
  c.inTransaction = false;
  // A failed COMMIT may already have ended the transaction.
  if (!sqlite3_get_autocommit(c.db)) c.step(kRollback);
}

void Database::script(const std::string& sql) {
  Connection& c = connection();
  if (c.inTransaction) return c.run(sql);
  std::lock_guard lock(writer_);
  c.run(sql);
}

std::vector<Database::Row> Database::query(const std::string& sql, std::initializer_list<Value> params) {
  Connection& c = connection();
  sqlite3_stmt* s = c.prepare(sql, params);
  // A write outside a transaction is one of its own, committed with the other writers'.
  if (!c.inTransaction && !sqlite3_stmt_readonly(s)) {
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    return transaction([&] { return query(sql, params); });
  }
  Reset reset{s};
  std::vector<Row> rows;
  const int n = sqlite3_column_count(s);
  for (;;) {
    const int rc = sqlite3_step(s);
    if (rc == SQLITE_DONE) break;
    if (rc != SQLITE_ROW) fail(c.db, "step");
    Row row;
    row.reserve(static_cast<std::size_t>(n));
    for (int col = 0; col < n; ++col) {
      if (sqlite3_column_type(s, col) == SQLITE_NULL) {
        row.emplace_back(std::nullopt);
      } else {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, col));
        row.emplace_back(std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(s, col))));
      }
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

std::optional<Database::Row> Database::one(const std::string& sql, std::initializer_list<Value> params) {
  std::vector<Row> rows = query(sql, params);
  if (rows.empty()) return std::nullopt;
  return std::move(rows.front());
}

void Database::exec(const std::string& sql, std::initializer_list<Value> params) { query(sql, params); }

std::int64_t Database::changes() { return sqlite3_changes(connection().db); }

}  // namespace morvane::server

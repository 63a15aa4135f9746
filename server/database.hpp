// A small SQLite wrapper: every statement takes its values as bound parameters, never as text.
// Each thread that uses the database gets a connection of its own (WAL lets readers run beside the
// writer) with its own cache of prepared statements; writes are committed in groups by a writer
// thread of the database's own. The log is copied back into the database file (and synced) by
// another thread, so no writer waits for the disk.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <optional>
#include <semaphore>
#include <string>
#include <thread>
#include <type_traits>
#include <unordered_map>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace morvane::server {

namespace net {
struct HandlerFiber;
}

class Database {
 public:
  using Value = std::variant<std::nullptr_t, std::int64_t, double, std::string>;
  using Row = std::vector<std::optional<std::string>>;

  explicit Database(const std::string& path);
  ~Database();  // no other thread may still use it
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  std::vector<Row> query(const std::string& sql, std::initializer_list<Value> params = {});
  std::optional<Row> one(const std::string& sql, std::initializer_list<Value> params = {});
  void exec(const std::string& sql, std::initializer_list<Value> params = {});
  std::int64_t changes();  // rows changed by the last statement of the transaction this thread runs
  void script(const std::string& sql);  // fixed schema text only; no outside values

  // Runs f as one read transaction on this thread's connection: its reads see one state of the
  // database, and it waits for no writer. f must not write.
  template <class F>
  auto snapshot(F&& f) {
    beginRead();
    try {
      auto result = f();
      commit();
      return result;
    } catch (...) {
      rollback();
      throw;
    }
  }

  // Runs f as one transaction and returns once it is committed; rolls back what f did when f throws.
  // Writers that arrive while another group commits are committed together: the writer thread runs
  // every waiting f in turn, each in a savepoint of one immediate transaction, on its own
  // connection, so the log is written and locked once for all. f runs on that thread. Called on a
  // handler fiber, the wait parks the fiber instead of its thread. Transactions do not nest.
  template <class F>
  auto transaction(F&& f) {
    using Result = decltype(f());
    if constexpr (std::is_void_v<Result>) {
      write([](void* fn) { (*static_cast<std::remove_reference_t<F>*>(fn))(); }, &f);
    } else {
      struct Call {
        std::remove_reference_t<F>& f;
        std::optional<Result> result;
      } call{f, std::nullopt};
      write(
          [](void* c) {
            auto* call = static_cast<Call*>(c);
            call->result.emplace(call->f());
          },
          &call);
      return std::move(*call.result);
    }
  }

 private:
  struct Connection;
  // One writer's work, waiting in the queue until its group is committed or refused: its handler
  // fiber is parked meanwhile, or else its thread sleeps.
  struct Job {
    void (*run)(void*);
    void* context;
    net::HandlerFiber* fiber = nullptr;
    std::exception_ptr error{};
    std::binary_semaphore wake{0};
  };
  void write(void (*run)(void*), void* context);
  void writes();  // the writer thread
  // Runs a group in one transaction on the writer connection.
  void commitGroup(const std::vector<Job*>& group);
  Connection& connection();
  void beginRead();
  void commit();
  void rollback();

  static int walWritten(void* self, sqlite3* db, const char* name, int pages);
  void checkpoints();

  const std::string path_;
  const std::uint64_t serial_;  // tells this database from any earlier one at the same address
  std::mutex writer_;  // held while a group or a script writes
  std::mutex queue_;   // guards waiting_, writerIdle_ and stopping_
  std::condition_variable queued_;
  std::vector<Job*> waiting_;
  bool writerIdle_ = false, stopping_ = false;
  // The checkpoint thread waits for the log to grow past a size, and for the end.
  std::mutex checkpoint_;
  std::condition_variable checkpointWanted_;
  bool logLong_ = false, closing_ = false;
  std::atomic<int> logAtCheckpoint_{0};  // the log's length in pages when it was last copied back
  std::thread checkpointer_;
  std::unique_ptr<Connection> writing_;  // the connection of every writer group, under writer_
  std::mutex pool_;  // guards connections_
  std::unordered_map<std::thread::id, std::unique_ptr<Connection>> connections_;
  std::thread committer_;  // runs writes()
};

}  // namespace morvane::server

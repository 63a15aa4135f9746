// A small SQLite wrapper: every statement takes its values as bound parameters, never as text.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace morvane::server {

class Database {
 public:
  using Value = std::variant<std::nullptr_t, std::int64_t, double, std::string>;
  using Row = std::vector<std::optional<std::string>>;

  explicit Database(const std::string& path);
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  std::vector<Row> query(const std::string& sql, std::initializer_list<Value> params = {});
  std::optional<Row> one(const std::string& sql, std::initializer_list<Value> params = {});
  void exec(const std::string& sql, std::initializer_list<Value> params = {});
  std::int64_t changes();
  void script(const std::string& sql);  // fixed schema text only; no outside values

  // Runs f as one immediate transaction, holding the connection; rolls back when f throws.
  template <class F>
  auto transaction(F&& f) {
    std::lock_guard lock(mutex_);
    script("BEGIN IMMEDIATE");
    try {
      if constexpr (std::is_void_v<decltype(f())>) {
        f();
        script("COMMIT");
      } else {
        auto result = f();
        script("COMMIT");
        return result;
      }
    } catch (...) {
      script("ROLLBACK");
      throw;
    }
  }

 private:
  sqlite3_stmt* prepare(const std::string& sql, std::initializer_list<Value> params);

  sqlite3* db_ = nullptr;
  std::recursive_mutex mutex_;
  std::map<std::string, sqlite3_stmt*> statements_;
};

}  // namespace morvane::server

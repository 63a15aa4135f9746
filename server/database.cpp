#include "server/database.hpp"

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

}  // namespace

Database::Database(const std::string& path) {
  if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                      nullptr) != SQLITE_OK)
    fail(db_, "open " + path);
  sqlite3_busy_timeout(db_, 5000);
  script("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON;");
}

Database::~Database() {
  for (auto& [sql, s] : statements_) sqlite3_finalize(s);
  sqlite3_close(db_);
}

void Database::script(const std::string& sql) {
  std::lock_guard lock(mutex_);
  char* error = nullptr;
  if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    const std::string text = error ? error : "?";
    sqlite3_free(error);
    throw std::runtime_error("[server] sqlite script: " + text);
  }
}

sqlite3_stmt* Database::prepare(const std::string& sql, std::initializer_list<Value> params) {
  sqlite3_stmt*& s = statements_[sql];
  if (!s && sqlite3_prepare_v2(db_, sql.c_str(), -1, &s, nullptr) != SQLITE_OK) {
    statements_.erase(sql);
    fail(db_, "prepare");
  }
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
    if (rc != SQLITE_OK) fail(db_, "bind");
    ++i;
  }
  return s;
}

std::vector<Database::Row> Database::query(const std::string& sql, std::initializer_list<Value> params) {
  std::lock_guard lock(mutex_);
  sqlite3_stmt* s = prepare(sql, params);
  Reset reset{s};
  std::vector<Row> rows;
  for (;;) {
    const int rc = sqlite3_step(s);
    if (rc == SQLITE_DONE) break;
    if (rc != SQLITE_ROW) fail(db_, "step");
    Row row;
    const int n = sqlite3_column_count(s);
    for (int c = 0; c < n; ++c) {
      if (sqlite3_column_type(s, c) == SQLITE_NULL) {
        row.emplace_back(std::nullopt);
      } else {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, c));
        row.emplace_back(std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(s, c))));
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

std::int64_t Database::changes() {
  std::lock_guard lock(mutex_);
  return sqlite3_changes(db_);
}

}  // namespace morvane::server

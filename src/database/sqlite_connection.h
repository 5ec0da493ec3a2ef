// A thin hold on SQLite's C API for the later game's map files: one connection to a file,
// statements prepared once with their parameters bound (never SQL made from input text),
// and every failure turned into the program's RuntimeError with the file's name, so a
// damaged or foreign file gives a clear message and never a crash.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace quarnel::sqlite_map {

// The RuntimeError for an SQLite result code on `file`: the DOS-style number nearest to
// what went wrong (a file that is no database is invalid data, a busy one a lock
// violation, a full disk a write error) and SQLite's own words for it.
[[noreturn]] void ThrowSqliteError(int result, std::string_view detail, const std::string& file);

class Connection {
 public:
  enum class Mode { kReadOnly, kReadWrite };
  // Opens an existing file; a missing one is run-time error 2. `busy_timeout_ms` is how
  // long a write waits for another writer before it gives up.
  Connection(const std::string& path, Mode mode, int busy_timeout_ms);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // How long a write waits for another writer from now on.
  void SetBusyTimeout(int busy_timeout_ms);
  int BusyTimeout() const { return busy_timeout_ms_; }

  // Runs fixed SQL of the program's own (several statements allowed).
  void Exec(std::string_view sql);
  // The first column of the first row of fixed SQL as a number; 0 when there is no row.
  std::int64_t QueryInt(std::string_view sql);
  // The same as text; "" when there is no row or it is NULL.
  std::string QueryText(std::string_view sql);

  // Inside a transaction begun by BEGIN (not a statement's own).
  bool InTransaction() const;

  sqlite3* handle() const { return db_; }
  const std::string& file() const { return file_; }
  [[noreturn]] void Fail(int result) const;

 private:
  sqlite3* db_ = nullptr;
  std::string file_;
  int busy_timeout_ms_ = 0;
};

// A prepared statement, reset and its bindings cleared after each use so it can be run
// again. It is prepared when first bound or run: a program that never runs it never parses
// it, and a reader never prepares the writes its file may not have the columns for.
class Statement {
 public:
  Statement(const Connection& connection, std::string_view sql);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  // Parameters count from 1, as SQLite numbers them.
  Statement& Bind(int index, std::int64_t value);
  Statement& Bind(int index, std::string_view text);
  // An empty text is bound as NULL: the file keeps "not known" as NULL.
  Statement& BindTextOrNull(int index, std::string_view text);
  Statement& BindNull(int index);

  // Steps once: true with a row to read, false when done.
  bool Step();
  // Runs to the end and resets.
  void Run();
  void Reset();

  bool IsNull(int column) const;
  std::int64_t Int(int column) const;
  int Int32(int column) const;
  // "" for NULL.
  std::string Text(int column) const;
  // The same without a copy, valid until the statement steps or resets.
  std::string_view TextView(int column) const;

 private:
  sqlite3_stmt* Prepared();

  const Connection& connection_;
  std::string sql_;
  sqlite3_stmt* statement_ = nullptr;
};

}  // namespace quarnel::sqlite_map

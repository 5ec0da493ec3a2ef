#include "database/sqlite_connection.h"

#include <sqlite3.h>

#include <cerrno>
#include <filesystem>
#include <limits>
#include <system_error>

#include "platform/runtime_error.h"

namespace quarnel::sqlite_map {

namespace {

struct ResultCode {
  int result;  // primary result code
  int code;
  const char* text;
};
constexpr ResultCode kResultCodes[] = {
    {SQLITE_NOTADB, kInvalidData, "Not an SQLite database"},
    {SQLITE_CORRUPT, kInvalidData, "Damaged SQLite database"},
    {SQLITE_CONSTRAINT, kInvalidData, "Value breaks the map database's rules"},
    {SQLITE_MISMATCH, kInvalidData, "Value of the wrong type in the map database"},
    {SQLITE_ERROR, kInvalidData, "Map database not as expected"},
    {SQLITE_BUSY, kLockViolation, "Database busy"},
    {SQLITE_LOCKED, kLockViolation, "Database locked"},
    {SQLITE_READONLY, kAccessDenied, "Database is read-only"},
    {SQLITE_PERM, kAccessDenied, "File access denied"},
    {SQLITE_AUTH, kAccessDenied, "File access denied"},
    {SQLITE_CANTOPEN, kAccessDenied, "Cannot open the database file"},
    {SQLITE_FULL, kDiskWriteError, "Disk full"},
    {SQLITE_IOERR, kDiskReadError, "Disk read or write error"},
    {SQLITE_NOMEM, kDiskReadError, "Out of memory"},
};

const ResultCode* Find(int result) {
  for (const ResultCode& entry : kResultCodes)
    if (entry.result == (result & 0xFF)) return &entry;
  return nullptr;
}

}  // namespace

void ThrowSqliteError(int result, std::string_view detail, const std::string& file) {
  const ResultCode* known = Find(result);
  std::string text = known ? known->text : sqlite3_errstr(result);
  // SQLite's message says which rule or statement failed; the short text says what it means.
  if (!detail.empty() && detail != sqlite3_errstr(result)) text += " (" + std::string(detail) + ")";
  throw RuntimeError(known ? known->code : kInvalidData, text, file);
}

Connection::Connection(const std::string& path, Mode mode, int busy_timeout_ms) : file_(path) {
  std::error_code error;
  if (!std::filesystem::exists(path, error)) ThrowFileError(error ? error.value() : ENOENT, path);
  const int flags = (mode == Mode::kReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) |
                    SQLITE_OPEN_NOMUTEX;
  const int result = sqlite3_open_v2(path.c_str(), &db_, flags, nullptr);
  if (result != SQLITE_OK) {
    const std::string detail = db_ ? sqlite3_errmsg(db_) : "";
    sqlite3_close(db_);
    db_ = nullptr;
    ThrowSqliteError(result, detail, path);
  }
  sqlite3_extended_result_codes(db_, 1);
  SetBusyTimeout(busy_timeout_ms);
}

void Connection::SetBusyTimeout(int busy_timeout_ms) {
  sqlite3_busy_timeout(db_, busy_timeout_ms);
  busy_timeout_ms_ = busy_timeout_ms;
}

Connection::~Connection() {
  sqlite3_close_v2(db_);
}

void Connection::Fail(int result) const {
  ThrowSqliteError(result, sqlite3_errmsg(db_), file_);
}

void Connection::Exec(std::string_view sql) {
  const int result = sqlite3_exec(db_, std::string(sql).c_str(), nullptr, nullptr, nullptr);
  if (result != SQLITE_OK) Fail(result);
}

bool Connection::InTransaction() const {
  return sqlite3_get_autocommit(db_) == 0;
}

std::int64_t Connection::QueryInt(std::string_view sql) {
  Statement statement(*this, sql);
  return statement.Step() ? statement.Int(0) : 0;
}

std::string Connection::QueryText(std::string_view sql) {
  Statement statement(*this, sql);
  return statement.Step() ? statement.Text(0) : std::string();
}

Statement::Statement(const Connection& connection, std::string_view sql)
    : connection_(connection), sql_(sql) {}

sqlite3_stmt* Statement::Prepared() {
  if (statement_ != nullptr) return statement_;
  const int result =
      sqlite3_prepare_v3(connection_.handle(), sql_.data(), static_cast<int>(sql_.size()),
                         SQLITE_PREPARE_PERSISTENT, &statement_, nullptr);
  if (result != SQLITE_OK) connection_.Fail(result);
  return statement_;
}

Statement::~Statement() {
  sqlite3_finalize(statement_);
}

Statement& Statement::Bind(int index, std::int64_t value) {
  const int result = sqlite3_bind_int64(Prepared(), index, value);
  if (result != SQLITE_OK) connection_.Fail(result);
  return *this;
}

Statement& Statement::Bind(int index, std::string_view text) {
  const int result = sqlite3_bind_text64(Prepared(), index, text.data(), text.size(),
                                         SQLITE_TRANSIENT, SQLITE_UTF8);
  if (result != SQLITE_OK) connection_.Fail(result);
  return *this;
}

Statement& Statement::BindTextOrNull(int index, std::string_view text) {
  return text.empty() ? BindNull(index) : Bind(index, text);
}

Statement& Statement::BindNull(int index) {
  const int result = sqlite3_bind_null(Prepared(), index);
  if (result != SQLITE_OK) connection_.Fail(result);
  return *this;
}

bool Statement::Step() {
  const int result = sqlite3_step(Prepared());
  if (result == SQLITE_ROW) return true;
  if (result == SQLITE_DONE) return false;
  const std::string detail = sqlite3_errmsg(connection_.handle());
  Reset();
  ThrowSqliteError(result, detail, connection_.file());
}

void Statement::Run() {
  while (Step()) {
  }
  Reset();
}

void Statement::Reset() {
  if (statement_ == nullptr) return;
  sqlite3_reset(statement_);
  sqlite3_clear_bindings(statement_);
}

bool Statement::IsNull(int column) const {
  return sqlite3_column_type(statement_, column) == SQLITE_NULL;
}

std::int64_t Statement::Int(int column) const {
  return sqlite3_column_int64(statement_, column);
}

int Statement::Int32(int column) const {
  const std::int64_t value = Int(column);
  if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
    throw RuntimeError(kInvalidData, "Number out of range in the map database", connection_.file());
  return static_cast<int>(value);
}

std::string Statement::Text(int column) const {
  return std::string(TextView(column));
}

std::string_view Statement::TextView(int column) const {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
  if (!text) return {};
  return {text, static_cast<std::size_t>(sqlite3_column_bytes(statement_, column))};
}

}  // namespace quarnel::sqlite_map

/*
 * Keeps stages, keys and runs in an SQLite database behind the Store interface. openSqliteStore
 * opens the connection, configures it and migrates the schema before handing the store out. Each
 * public operation takes lock_ and then works through execute, query or change, which do not lock
 * themselves. The lock also covers what SQLite keeps per connection between calls: the change
 * count, the last row id and the error text. Writes that span several statements run between BEGIN
 * IMMEDIATE and COMMIT and are rolled back when a step fails.
 */
#include "exchange/sqlite_store.h"

#include <sqlite3.h>

#include <ctime>
#include <mutex>
#include <variant>

#include "exchange/schema.h"
#include "exchange/store_sql.h"

namespace exchange {
namespace {

using Value = std::variant<std::int64_t, std::string>;

// A prepared statement that finalises itself.
struct Statement {
    sqlite3_stmt* handle = nullptr;
    Statement() = default;
    // A copy would finalise the same handle a second time.
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    // Runs on every way out of query(), also after a failed prepare, where the handle is null and
    // finalising does nothing.
    ~Statement() { sqlite3_finalize(handle); }
};

std::string columnText(sqlite3_stmt* row, int column) {
    // The pointer belongs to SQLite and lasts only until the next step or finalise, so the text is
    // copied out here. A NULL column gives a null pointer and becomes an empty string.
    const unsigned char* text = sqlite3_column_text(row, column);
    return text == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(text));
}

// The indices follow the column order of sql::kStageColumns, where 4 is the author's key hash and
// 5 the name joined from keys. A column added or moved there has to be matched here.
StageRecord stageFromRow(sqlite3_stmt* row) {
    StageRecord stage;
    stage.id = columnText(row, 0);
    stage.linkText = columnText(row, 1);
    stage.fileText = columnText(row, 2);
    stage.name = columnText(row, 3);
    stage.authorKeyHash = columnText(row, 4);
    stage.authorName = columnText(row, 5);
    stage.recording = columnText(row, 6);
    stage.plays = sqlite3_column_int64(row, 7);
    stage.clears = sqlite3_column_int64(row, 8);
    stage.publishedAt = sqlite3_column_int64(row, 9);
    return stage;
}

class SqliteStore final : public Store {
public:
    // Takes over the connection: the destructor closes it, so nobody else may.
    explicit SqliteStore(sqlite3* db) : db_(db) {}
    ~SqliteStore() override { sqlite3_close(db_); }
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

    bool migrate(std::string& error) {
        const std::lock_guard<std::mutex> hold(lock_);
        if (!execute("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)",
                     error)) {
            return false;
        }
        // The highest recorded version equals the number of schema steps already applied, and 0
        // stands for a new database.
        std::int64_t version = 0;
        if (!query(
                "SELECT COALESCE(MAX(version), 0) FROM schema_version", {},
                [&](sqlite3_stmt* row) { version = sqlite3_column_int64(row, 0); }, error)) {
            return false;
        }
        // Runs only the missing steps. With version 2 and four steps, indices 2 and 3 run and
        // record versions 3 and 4. Steps are found by position, so new ones belong at the end of
        // kSchemaSteps.
        for (auto step = static_cast<std::size_t>(version); step < kSchemaSteps.size(); ++step) {
            std::string sql(kSchemaSteps[step]);
            // Swaps each kSerialKey marker for SQLite's own key definition. The search restarts
            // from the beginning each time, so it ends only because the replacement does not
            // contain the marker.
            for (std::size_t at; (at = sql.find(kSerialKey)) != std::string::npos;) {
                sql.replace(at, kSerialKey.size(), "INTEGER PRIMARY KEY AUTOINCREMENT");
            }
            // A step and its version row commit together, so a failed step leaves no trace and is
            // tried again at the next opening.
            if (!execute("BEGIN IMMEDIATE", error)) return false;
            if (!execute(sql, error) ||
                !change("INSERT INTO schema_version VALUES (?)",
                        {static_cast<std::int64_t>(step + 1)}, error) ||
                !execute("COMMIT", error)) {
                rollback();
                return false;
            }
        }
        return true;
    }

    bool registerKey(const std::string& keyHash, std::string& error) override {
        const std::lock_guard<std::mutex> hold(lock_);
        // A key that is already registered keeps its row, including a name it has set, and the
        // call still succeeds.
        return change("INSERT INTO keys VALUES (?, ?, ?) ON CONFLICT(key_hash) DO NOTHING",
                      {keyHash, defaultKeyName(keyHash), now()}, error);
    }

    bool setKeyName(const std::string& keyHash, const std::string& name,
                    std::string& error) override {
        const std::lock_guard<std::mutex> hold(lock_);
        // An unknown key hash matches no row and still returns true.
        return change("UPDATE keys SET name = ? WHERE key_hash = ?", {name, keyHash}, error);
    }

    bool publishStage(const StageRecord& stage, RunRecord& authorRun, bool& created,
                      std::string& error) override {
        const std::lock_guard<std::mutex> hold(lock_);
        created = false;
        if (!execute("BEGIN IMMEDIATE", error)) return false;
        // The insert has three outcomes. A new id adds a row; a withdrawn id is overwritten,
        // keeping its link, file, plays, clears and hidden flag; a listed id changes nothing, as
        // the WHERE rules it out. sqlite3_changes tells the last case from the others and must be
        // read before insertRun runs further statements. With no change, `created` is false, the
        // run is skipped and the empty transaction commits, so the call returns true.
        const bool stored =
            change(
                "INSERT INTO stages (id, link_text, file_text, name, author, recording, "
                "published_at) VALUES (?, ?, ?, ?, ?, ?, ?) ON CONFLICT(id) DO UPDATE SET "
                "name = excluded.name, author = excluded.author, recording = "
                "excluded.recording, published_at = excluded.published_at, withdrawn = 0 "
                "WHERE stages.withdrawn = 1",
                {stage.id, stage.linkText, stage.fileText, stage.name, stage.authorKeyHash,
                 stage.recording, now()},
                error) &&
            (created = sqlite3_changes(db_) == 1, !created || insertRun(authorRun, error)) &&
            execute("COMMIT", error);
        if (!stored) {
            rollback();
            // The insert may have succeeded before a later step failed, so `created` is taken back
            // along with the row.
            created = false;
        }
        return stored;
    }

    std::optional<StageRecord> findStage(const std::string& id, std::string& error) override {
        const std::lock_guard<std::mutex> hold(lock_);
        std::optional<StageRecord> found;
        // The result of query() is dropped, so a missing stage and a failed query both come back
        // empty and only `error` tells them apart. It is not cleared on success; the caller passes
        // it in empty.
        query(
            "SELECT " + std::string(sql::kStageColumns) +
                " FROM stages s JOIN keys k ON k.key_hash = s.author WHERE s.id = ? AND " +
                std::string(sql::kVisible),
            {id}, [&](sqlite3_stmt* row) { found = stageFromRow(row); }, error);
        return found;
    }

    std::vector<StageRecord> listStages(const StageQuery& stages, std::string& error) override {
        const std::lock_guard<std::mutex> hold(lock_);
        std::vector<StageRecord> list;
        // The values follow the placeholders of stageListing: the name twice, page size, offset.
        // Page 2 of 20 skips 40 rows; the page is widened to 64 bits before multiplying, so the
        // product cannot overflow an int.
        query(
            sql::stageListing(stages.order, "instr"),
            {stages.nameContains, stages.nameContains, std::int64_t{stages.pageSize},
             std::int64_t{stages.page} * stages.pageSize},
            [&](sqlite3_stmt* row) { list.push_back(stageFromRow(row)); }, error);
        return list;
    }

    Outcome countPlay(const std::string& stageId, std::string& error) override {
        const std::lock_guard<std::mutex> hold(lock_);
        if (!change("UPDATE stages SET plays = plays + 1 WHERE id = ? AND withdrawn = 0 AND "
                    "hidden = 0",
                    {stageId}, error)) {
            return Outcome::Failed;
        }
        // An UPDATE that matches no row is no error to SQLite, so the change count decides between
        // Done and NotFound.
        return sqlite3_changes(db_) == 1 ? Outcome::Done : Outcome::NotFound;
    }

    bool addRun(RunRecord& run, std::string& error) override {
        const std::lock_guard<std::mutex> hold(lock_);
        if (!execute("BEGIN IMMEDIATE", error)) return false;
        const bool stored = insertRun(run, error) && execute("COMMIT", error);
        if (!stored) rollback();
        return stored;
    }

    std::vector<RunRecord> topRuns(const std::string& stageId, int count,
                                   std::string& error) override {
        const std::lock_guard<std::mutex> hold(lock_);
        std::vector<RunRecord> runs;
        // Equal times are ranked by fewer deaths, then by the lower id, which is the run stored
        // first: 1200 ms with 0 deaths stands above 1200 ms with 2.
        query(
            "SELECT r.id, r.stage_id, r.key_hash, k.name, r.recording, r.time_ms, r.deaths, "
            "r.frames, r.submitted_at FROM runs r JOIN keys k ON k.key_hash = r.key_hash "
            "WHERE r.stage_id = ? ORDER BY r.time_ms, r.deaths, r.id LIMIT ?",
            {stageId, std::int64_t{count}},
            [&](sqlite3_stmt* row) {
                // Positional initialisation: the columns selected above must stay in the order of
                // RunRecord's fields.
                runs.push_back(RunRecord{sqlite3_column_int64(row, 0), columnText(row, 1),
                                         columnText(row, 2), columnText(row, 3), columnText(row, 4),
                                         sqlite3_column_int64(row, 5), sqlite3_column_int(row, 6),
                                         sqlite3_column_int64(row, 7),
                                         sqlite3_column_int64(row, 8)});
            },
            error);
        return runs;
    }

    Outcome withdrawStage(const std::string& id, const std::string& keyHash,
                          std::string& error) override {
        const std::lock_guard<std::mutex> hold(lock_);
        std::string author;
        // Looks at `withdrawn` but not at `hidden`, so an author can withdraw a stage the operator
        // has hidden. Finding no row is a success here and leaves `author` empty.
        if (!query(
                "SELECT author FROM stages WHERE id = ? AND withdrawn = 0", {id},
                [&](sqlite3_stmt* row) { author = columnText(row, 0); }, error)) {
            return Outcome::Failed;
        }
        if (author.empty()) return Outcome::NotFound;
        // Only the key that published the stage may withdraw it. lock_ is held from the lookup to
        // the update, so no other call on this store comes between them.
        if (author != keyHash) return Outcome::NotAllowed;
        return change("UPDATE stages SET withdrawn = 1 WHERE id = ?", {id}, error)
                   ? Outcome::Done
                   : Outcome::Failed;
    }

    Outcome setStageHidden(const std::string& id, bool hidden, std::string& error) override {
        const std::lock_guard<std::mutex> hold(lock_);
        if (!change("UPDATE stages SET hidden = ? WHERE id = ?", {std::int64_t{hidden ? 1 : 0}, id},
                    error)) {
            return Outcome::Failed;
        }
        // SQLite counts matched rows even when the value stays the same, so hiding a hidden stage
        // again is Done.
        return sqlite3_changes(db_) == 1 ? Outcome::Done : Outcome::NotFound;
    }

private:
    static std::int64_t now() { return static_cast<std::int64_t>(std::time(nullptr)); }

    bool fail(std::string& error) {
        // The message describes the connection's latest call, so it is copied before a rollback or
        // finalise can replace it.
        error = sqlite3_errmsg(db_);
        return false;
    }

    // Takes no `error`, so the message of the step that failed survives. Its own result is
    // ignored, since SQLite may already have ended the transaction itself.
    void rollback() { sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr); }

    // The run and its stage's clear, inside a transaction the caller holds.
    bool insertRun(RunRecord& run, std::string& error) {
        // The order matters: the row id is read straight after the insert that made it, and the
        // clear is counted only if the insert worked. When either statement fails the caller must
        // roll back, or a run could stand without its clear.
        return change(
                   "INSERT INTO runs (stage_id, key_hash, recording, time_ms, deaths, frames, "
                   "submitted_at) VALUES (?, ?, ?, ?, ?, ?, ?)",
                   {run.stageId, run.keyHash, run.recording, run.timeMs, std::int64_t{run.deaths},
                    run.frames, now()},
                   error) &&
               (run.id = sqlite3_last_insert_rowid(db_),
                change("UPDATE stages SET clears = clears + 1 WHERE id = ?", {run.stageId}, error));
    }

    bool execute(const std::string& sql, std::string& error) {
        // sqlite3_exec runs every statement in the text, so one schema step may hold several. It
        // binds no values; anything with parameters goes through query or change.
        return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK ||
               fail(error);
    }

    template <typename EachRow>
    bool query(const std::string& sql, const std::vector<Value>& values, EachRow eachRow,
               std::string& error) {
        Statement statement;
        // Compiles only the first statement in `sql`.
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement.handle, nullptr) != SQLITE_OK) {
            return fail(error);
        }
        // SQLite numbers parameters from 1, so the first value belongs to the first `?`.
        // SQLITE_TRANSIENT makes SQLite copy each text.
        int index = 1;
        for (const Value& value : values) {
            const int bound =
                std::holds_alternative<std::int64_t>(value)
                    ? sqlite3_bind_int64(statement.handle, index, std::get<std::int64_t>(value))
                    : sqlite3_bind_text(
                          statement.handle, index, std::get<std::string>(value).data(),
                          static_cast<int>(std::get<std::string>(value).size()), SQLITE_TRANSIENT);
            if (bound != SQLITE_OK) return fail(error);
            ++index;
        }
        // One step yields one row, and eachRow must read it before the next step replaces it. A
        // failure part way returns false after earlier rows were already passed on.
        for (;;) {
            const int stepped = sqlite3_step(statement.handle);
            if (stepped == SQLITE_DONE) return true;
            if (stepped != SQLITE_ROW) return fail(error);
            eachRow(statement.handle);
        }
    }

    bool change(const std::string& sql, const std::vector<Value>& values, std::string& error) {
        return query(
            sql, values, [](sqlite3_stmt*) {}, error);
    }

    sqlite3* db_;
    std::mutex lock_;
};

}  // namespace

std::unique_ptr<Store> openSqliteStore(const std::string& path, std::string& error) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        error = "cannot open " + path + ": " + (db != nullptr ? sqlite3_errmsg(db) : "no memory");
        // SQLite can hand back a connection even when opening fails; it carries the message above
        // and still has to be closed. Closing null does nothing.
        sqlite3_close(db);
        return nullptr;
    }
    // From here the store owns the connection, so the early returns below close it.
    auto store = std::make_unique<SqliteStore>(db);
    // Waits up to 5000 ms for a lock held by another connection instead of failing at once. Set
    // first, so that it also covers the settings and the migration.
    sqlite3_busy_timeout(db, 5000);
    // WAL with synchronous=FULL: a commit is on the disk before it returns.
    for (const char* setting :
         {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=FULL", "PRAGMA foreign_keys=ON"}) {
        if (sqlite3_exec(db, setting, nullptr, nullptr, nullptr) != SQLITE_OK) {
            error = path + ": " + sqlite3_errmsg(db);
            return nullptr;
        }
    }
    if (!store->migrate(error)) {
        error = path + ": " + error;
        return nullptr;
    }
    return store;
}

}  // namespace exchange

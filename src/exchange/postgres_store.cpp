/*
 * Keeps stages, runs and keys in PostgreSQL. Each public method passes a lambda with its SQL to
 * run, for a transaction, or to read, for a single statement. Both go through onConnection, which
 * borrows an idle connection or opens one, commits, and turns exceptions into false and a message.
 * `error` is written on failure and not cleared on success, so callers that judge by it must pass
 * it in empty. openPostgresStore brings the schema up before it hands the store out.
 */
#include "exchange/postgres_store.h"

#include <ctime>
#include <mutex>
#include <pqxx/pqxx>
#include <vector>

#include "exchange/schema.h"
#include "exchange/store_sql.h"

namespace exchange {
namespace {

// Every migration takes this lock, so that servers started together bring
// the schema up once.
constexpr std::int64_t kMigrationLock = 0x70796f6b6f;

std::string now() { return std::to_string(static_cast<std::int64_t>(std::time(nullptr))); }

// Read by position: columns 0 to 6 are text and 7 to 9 numbers, in the order of StageRecord's
// fields. A change to the columns the stage queries select must be matched here.
StageRecord stageFromRow(const pqxx::row& row) {
    return StageRecord{row[0].as<std::string>(),  row[1].as<std::string>(),
                       row[2].as<std::string>(),  row[3].as<std::string>(),
                       row[4].as<std::string>(),  row[5].as<std::string>(),
                       row[6].as<std::string>(),  row[7].as<std::int64_t>(),
                       row[8].as<std::int64_t>(), row[9].as<std::int64_t>()};
}

// libpqxx reports by exceptions; they stop here, as a false return and the
// message, so that the server sees one way of failing.
class PostgresStore final : public Store {
public:
    explicit PostgresStore(std::string address) : address_(std::move(address)) {}

    bool migrate(std::string& error) {
        return run(error, [&](pqxx::work& work) {
            // Held until the transaction ends, so a second server waits here and then reads the
            // version the first one left.
            work.exec_params("SELECT pg_advisory_xact_lock($1)", kMigrationLock);
            work.exec("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
            auto version = work.exec1("SELECT COALESCE(MAX(version), 0) FROM schema_version")[0]
                               .as<std::int64_t>();
            // The version is the number of steps done, hence the index of the next: at version 2,
            // kSchemaSteps[2] runs and 3 is recorded. Steps must therefore keep their places, with
            // new ones added at the end. All is one transaction, so a failed step leaves the
            // schema as it was.
            for (auto step = static_cast<std::size_t>(version); step < kSchemaSteps.size();
                 ++step) {
                std::string sql(kSchemaSteps[step]);
                // Each search starts from the beginning, so the replacement must not hold
                // kSerialKey itself, or the loop would not end.
                for (std::size_t at; (at = sql.find(kSerialKey)) != std::string::npos;) {
                    sql.replace(at, kSerialKey.size(), "BIGSERIAL PRIMARY KEY");
                }
                work.exec(sql);
                work.exec_params("INSERT INTO schema_version VALUES ($1)",
                                 static_cast<std::int64_t>(step + 1));
            }
        });
    }

    bool registerKey(const std::string& keyHash, std::string& error) override {
        return run(error, [&](pqxx::work& work) {
            // The API calls this each time a key is used: a known key keeps its row, and with it a
            // name chosen since.
            work.exec_params(
                "INSERT INTO keys VALUES ($1, $2, $3) ON CONFLICT (key_hash) DO NOTHING", keyHash,
                defaultKeyName(keyHash), now());
        });
    }

    bool setKeyName(const std::string& keyHash, const std::string& name,
                    std::string& error) override {
        return run(error, [&](pqxx::work& work) {
            // A hash without a row changes nothing and still counts as success.
            work.exec_params("UPDATE keys SET name = $1 WHERE key_hash = $2", name, keyHash);
        });
    }

    bool publishStage(const StageRecord& stage, RunRecord& authorRun, bool& created,
                      std::string& error) override {
        created = false;
        const bool stored = run(error, [&](pqxx::work& work) {
            // A new id is inserted. A withdrawn one is revived with the new name, author and
            // recording, while its plays, clears and earlier runs stay. One not withdrawn fails
            // the WHERE, and no row is touched.
            const pqxx::result result = work.exec_params(
                "INSERT INTO stages (id, link_text, file_text, name, author, recording, "
                "published_at) VALUES ($1, $2, $3, $4, $5, $6, $7) ON CONFLICT (id) DO UPDATE SET "
                "name = excluded.name, author = excluded.author, recording = "
                "excluded.recording, published_at = excluded.published_at, withdrawn = 0 "
                "WHERE stages.withdrawn = 1",
                stage.id, stage.linkText, stage.fileText, stage.name, stage.authorKeyHash,
                stage.recording, now());
            // One row means inserted or revived. None means the stage was left alone, and then no
            // author's run is added.
            created = result.affected_rows() == 1;
            if (created) insertRun(work, authorRun);
        });
        // The lambda may have set `created` before the commit failed.
        if (!stored) created = false;
        return stored;
    }

    std::optional<StageRecord> findStage(const std::string& id, std::string& error) override {
        std::optional<StageRecord> found;
        read(error, [&](pqxx::nontransaction& work) {
            // The name is joined from keys at each read, so a change by setKeyName shows on stages
            // published earlier.
            const pqxx::result result = work.exec_params(
                "SELECT " + std::string(sql::kStageColumns) +
                    " FROM stages s JOIN keys k ON k.key_hash = s.author WHERE s.id = $1 AND " +
                    std::string(sql::kVisible),
                id);
            if (!result.empty()) found = stageFromRow(result[0]);
        });
        return found;
    }

    std::vector<StageRecord> listStages(const StageQuery& stages, std::string& error) override {
        std::vector<StageRecord> list;
        read(error, [&](pqxx::nontransaction& work) {
            // The values follow the listing's placeholders: the search text twice, the page size,
            // the rows to skip. Pages count from 0, so with 20 to a page, page 2 skips 40.
            const pqxx::result result = work.exec_params(
                sql::numbered(sql::stageListing(stages.order, "strpos")), stages.nameContains,
                stages.nameContains, std::int64_t{stages.pageSize},
                std::int64_t{stages.page} * stages.pageSize);
            for (const pqxx::row& row : result) list.push_back(stageFromRow(row));
        });
        return list;
    }

    Outcome countPlay(const std::string& stageId, std::string& error) override {
        bool counted = false;
        if (!run(error, [&](pqxx::work& work) {
                // Adding inside the UPDATE keeps two plays at once from overwriting each other,
                // and the row count tells whether the stage was there.
                counted = work.exec_params(
                                  "UPDATE stages SET plays = plays + 1 WHERE id = $1 "
                                  "AND withdrawn = 0 AND hidden = 0",
                                  stageId)
                              .affected_rows() == 1;
            })) {
            return Outcome::Failed;
        }
        return counted ? Outcome::Done : Outcome::NotFound;
    }

    bool addRun(RunRecord& run, std::string& error) override {
        // `this->` is needed because the parameter `run` hides the method.
        return this->run(error, [&](pqxx::work& work) { insertRun(work, run); });
    }

    std::vector<RunRecord> topRuns(const std::string& stageId, int count,
                                   std::string& error) override {
        std::vector<RunRecord> runs;
        read(error, [&](pqxx::nontransaction& work) {
            // Time decides first: 5000 ms with 3 deaths comes before 5001 ms with none. When both
            // are equal, the lower id leads.
            const pqxx::result result = work.exec_params(
                "SELECT r.id, r.stage_id, r.key_hash, k.name, r.recording, r.time_ms, r.deaths, "
                "r.frames, r.submitted_at FROM runs r JOIN keys k ON k.key_hash = r.key_hash "
                "WHERE r.stage_id = $1 ORDER BY r.time_ms, r.deaths, r.id LIMIT $2",
                stageId, count);
            for (const pqxx::row& row : result) {
                runs.push_back(RunRecord{
                    row[0].as<std::int64_t>(), row[1].as<std::string>(), row[2].as<std::string>(),
                    row[3].as<std::string>(), row[4].as<std::string>(), row[5].as<std::int64_t>(),
                    row[6].as<int>(), row[7].as<std::int64_t>(), row[8].as<std::int64_t>()});
            }
        });
        return runs;
    }

    Outcome withdrawStage(const std::string& id, const std::string& keyHash,
                          std::string& error) override {
        Outcome outcome = Outcome::Failed;
        if (!run(error, [&](pqxx::work& work) {
                // FOR UPDATE holds the row until the transaction ends. Without it the stage could
                // be withdrawn and published again under another key between this check and the
                // UPDATE, which would then withdraw the new author's stage.
                const pqxx::result author = work.exec_params(
                    "SELECT author FROM stages WHERE id = $1 AND withdrawn = 0 FOR UPDATE", id);
                if (author.empty()) {
                    outcome = Outcome::NotFound;
                } else if (author[0][0].as<std::string>() != keyHash) {
                    outcome = Outcome::NotAllowed;
                } else {
                    work.exec_params("UPDATE stages SET withdrawn = 1 WHERE id = $1", id);
                    outcome = Outcome::Done;
                }
            })) {
            // `outcome` may already say Done when the commit fails, so it is not used here.
            return Outcome::Failed;
        }
        return outcome;
    }

    Outcome setStageHidden(const std::string& id, bool hidden, std::string& error) override {
        bool changed = false;
        if (!run(error, [&](pqxx::work& work) {
                // A matching row counts even when its value stays the same, so hiding a hidden
                // stage is Done too.
                changed = work.exec_params("UPDATE stages SET hidden = $1 WHERE id = $2",
                                           hidden ? 1 : 0, id)
                              .affected_rows() == 1;
            })) {
            return Outcome::Failed;
        }
        return changed ? Outcome::Done : Outcome::NotFound;
    }

private:
    // The run and its stage's clear, inside the caller's transaction.
    static void insertRun(pqxx::work& work, RunRecord& run) {
        // The id is set before the commit, so it holds only if the whole call succeeds.
        run.id = work.exec_params1(
                         "INSERT INTO runs (stage_id, key_hash, recording, time_ms, deaths, "
                         "frames, submitted_at) VALUES ($1, $2, $3, $4, $5, $6, $7) RETURNING id",
                         run.stageId, run.keyHash, run.recording, run.timeMs, run.deaths,
                         run.frames, now())[0]
                     .as<std::int64_t>();
        // In the same transaction as the insert, so that no run is stored without being counted.
        work.exec_params("UPDATE stages SET clears = clears + 1 WHERE id = $1", run.stageId);
    }

    // One transaction on a connection of the pool, opened again when it was
    // lost: each thread of the server reaches the database at once.
    template <typename Body>
    bool run(std::string& error, Body body) {
        return onConnection<pqxx::work>(error, body);
    }

    // A read is one statement, atomic as it stands: no BEGIN and COMMIT to
    // wait for around it.
    template <typename Body>
    bool read(std::string& error, Body body) {
        return onConnection<pqxx::nontransaction>(error, body);
    }

    // The pool is locked only inside take and giveBack. The body runs without the lock, so that
    // threads work at once, each on its own connection.
    template <typename Transaction, typename Body>
    bool onConnection(std::string& error, Body body) {
        std::unique_ptr<pqxx::connection> connection = take();
        try {
            if (!connection || !connection->is_open()) {
                connection = std::make_unique<pqxx::connection>(address_);
            }
            {
                // The inner scope ends the transaction before the connection goes back to the
                // pool, where another thread may take it at once.
                Transaction work(*connection);
                body(work);
                work.commit();
            }
            giveBack(std::move(connection));
            return true;
        } catch (const pqxx::broken_connection& broken) {
            // The connection is not given back, so it closes here and a later call opens another.
            // This call is not tried again.
            error = broken.what();
        } catch (const std::exception& failure) {
            error = failure.what();
            // The transaction was rolled back as it went out of scope.
            if (connection && connection->is_open()) giveBack(std::move(connection));
        }
        return false;
    }

    // Null when none is idle; onConnection then opens a new connection, outside the lock.
    std::unique_ptr<pqxx::connection> take() {
        const std::lock_guard<std::mutex> hold(lock_);
        if (idle_.empty()) return nullptr;
        std::unique_ptr<pqxx::connection> connection = std::move(idle_.back());
        idle_.pop_back();
        return connection;
    }

    void giveBack(std::unique_ptr<pqxx::connection> connection) {
        const std::lock_guard<std::mutex> hold(lock_);
        idle_.push_back(std::move(connection));
    }

    std::string address_;
    std::vector<std::unique_ptr<pqxx::connection>> idle_;  // as many as were ever busy at once
    // Guards idle_ alone; address_ does not change once the store is built.
    std::mutex lock_;
};

}  // namespace

std::unique_ptr<Store> openPostgresStore(const std::string& address, std::string& error) {
    auto store = std::make_unique<PostgresStore>(address);
    // The connection used here stays in the pool for the first call.
    if (!store->migrate(error)) return nullptr;
    return store;
}

}  // namespace exchange

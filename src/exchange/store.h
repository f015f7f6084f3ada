// Where stages, runs and keys live: one small interface, an SQLite file by
// default or a PostgreSQL server, so that several servers can share one
// database and keep nothing of their own. Every write is durable before it
// returns true; a false return has `error` set and changed nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace exchange {

struct StageRecord {
    std::string id;
    std::string linkText;
    std::string fileText;  // empty when published as a link
    std::string name;
    std::string authorKeyHash;
    std::string authorName;
    std::string recording;  // the author's clearing run
    std::int64_t plays = 0;
    std::int64_t clears = 0;
    std::int64_t publishedAt = 0;  // seconds since 1970
};

struct RunRecord {
    std::int64_t id = 0;
    std::string stageId;
    std::string keyHash;
    std::string playerName;
    std::string recording;
    std::int64_t timeMs = 0;
    int deaths = 0;
    std::int64_t frames = 0;
    std::int64_t submittedAt = 0;
};

enum class StageOrder { Newest, MostPlayed, Hardest };

struct StageQuery {
    StageOrder order = StageOrder::Newest;
    std::string nameContains;  // empty: every stage
    int page = 0;              // from 0
    int pageSize = 20;
};

enum class Outcome { Done, NotFound, NotAllowed, Failed };

class Store {
public:
    virtual ~Store() = default;

    // Registers the key on first use, with a display name made from its hash.
    virtual bool registerKey(const std::string& keyHash, std::string& error) = 0;
    virtual bool setKeyName(const std::string& keyHash, const std::string& name,
                            std::string& error) = 0;
    // `created` false when a stage of that id is listed already; a withdrawn
    // one is published again, by its new author under its new name.
    // The author's clearing run is stored with the stage, in the same
    // transaction, as its board's first (`authorRun.id` set): a stage is
    // never listed without it. Nothing is stored when `created` is false.
    virtual bool publishStage(const StageRecord& stage, RunRecord& authorRun, bool& created,
                              std::string& error) = 0;
    // Withdrawn and hidden stages are not found.
    virtual std::optional<StageRecord> findStage(const std::string& id, std::string& error) = 0;
    virtual std::vector<StageRecord> listStages(const StageQuery& query, std::string& error) = 0;
    virtual Outcome countPlay(const std::string& stageId, std::string& error) = 0;
    // Stores the run and counts the stage's clear; sets `run.id`.
    virtual bool addRun(RunRecord& run, std::string& error) = 0;
    virtual std::vector<RunRecord> topRuns(const std::string& stageId, int count,
                                           std::string& error) = 0;
    virtual Outcome withdrawStage(const std::string& id, const std::string& keyHash,
                                  std::string& error) = 0;
    // The operator's own command, never reached over HTTP.
    virtual Outcome setStageHidden(const std::string& id, bool hidden, std::string& error) = 0;
};

// Whether `where` names a database server (postgresql:// or postgres://)
// rather than an SQLite file.
bool isServerAddress(const std::string& where);

// `where` is a postgresql:// (or postgres://) address, or an SQLite file's
// path. The schema is brought up to date on opening. Null with `error` set
// when it cannot be opened.
std::unique_ptr<Store> openStore(const std::string& where, std::string& error);

// The display name a key has until it sets one.
std::string defaultKeyName(const std::string& keyHash);

}  // namespace exchange

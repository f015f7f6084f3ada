// The database's schema, one step per version: a database at version N gets
// steps N+1 onwards, each in the transaction that records its number, so a
// database is always at exactly one version. Steps are only ever added.
// The SQL is the common ground of SQLite and PostgreSQL; a store swaps in
// its own words where they differ (kSerialKey).
#pragma once

#include <array>
#include <string_view>

namespace exchange {

// Replaced by each store with its own auto-numbered key column type.
inline constexpr std::string_view kSerialKey = "@SERIAL_KEY@";

inline constexpr std::array<std::string_view, 1> kSchemaSteps = {
    R"(CREATE TABLE keys (
  key_hash TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  registered_at BIGINT NOT NULL);
CREATE TABLE stages (
  id TEXT PRIMARY KEY,
  link_text TEXT NOT NULL,
  file_text TEXT NOT NULL,
  name TEXT NOT NULL,
  author TEXT NOT NULL REFERENCES keys(key_hash),
  recording TEXT NOT NULL,
  plays BIGINT NOT NULL DEFAULT 0,
  clears BIGINT NOT NULL DEFAULT 0,
  published_at BIGINT NOT NULL,
  withdrawn INTEGER NOT NULL DEFAULT 0,
  hidden INTEGER NOT NULL DEFAULT 0);
CREATE INDEX stages_published ON stages(published_at);
CREATE TABLE runs (
  id @SERIAL_KEY@,
  stage_id TEXT NOT NULL REFERENCES stages(id),
  key_hash TEXT NOT NULL REFERENCES keys(key_hash),
  recording TEXT NOT NULL,
  time_ms BIGINT NOT NULL,
  deaths INTEGER NOT NULL,
  frames BIGINT NOT NULL,
  submitted_at BIGINT NOT NULL);
CREATE INDEX runs_board ON runs(stage_id, time_ms, deaths, id);
)",
};

}  // namespace exchange

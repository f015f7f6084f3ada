// The exchange's request bodies from arbitrary bytes, read as the API reads
// a stage to publish and a run to submit, and the recording in them replayed
// as the server replays it. Nothing may misbehave; a stage that reads must
// carry the id its own link text gives again, and nothing read may hold a
// NUL, which PostgreSQL would cut the stored text at; a replay must give the same
// verdict twice running (the game keeps its state in globals that one replay
// could leave behind for the next), and a clear must hold a time and a pass
// count within the bound.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "exchange/request_body.h"
#include "exchange/verify.h"

namespace {

// Long enough for the corpus's clears, short enough to try many inputs.
constexpr long kMostPasses = 2000;
// The stage a run body is replayed on when the same bytes carry none.
constexpr std::string_view kFallbackStage =
    "1GlB5b2tvIHN0YWdlOiB3YXJwIGFuZCBydW4K4Ivh_-H_4f_h_-H_4f_h_-EbweCJJV8G";

[[noreturn]] void fail(const char* broken) {
    std::fprintf(stderr, "fuzz_exchange_request: %s\n", broken);
    std::abort();
}

bool isStageId(const std::string& id) {
    return id.size() == 16 && id.find_first_not_of("0123456789abcdef") == std::string::npos;
}

bool sameVerdict(const exchange::Verdict& one, const exchange::Verdict& other) {
    return one.cleared == other.cleared && one.timeMs == other.timeMs &&
           one.deaths == other.deaths && one.frames == other.frames && one.refusal == other.refusal;
}

void checkStorable(std::string_view text) {
    if (text.find('\0') != std::string_view::npos) fail("a body read whole keeps a NUL");
}

void checkStage(const exchange::PublishedStage& stage) {
    checkStorable(stage.replay.linkText);
    checkStorable(stage.replay.fileText);
    if (!isStageId(stage.id)) fail("a stage read with an id that is not 16 hex digits");
    const exchange::PublishedStage again = exchange::readPublishedStage(stage.replay.linkText);
    if (!again.problem.empty()) fail("a stage's own link text does not read");
    if (again.id != stage.id) fail("a stage's own link text gives another id");
    if (again.replay.linkText != stage.replay.linkText) fail("a stage's link text changes");
}

void checkReplay(const exchange::ReplayStage& stage, const std::string& recording) {
    const exchange::ReplayLimits limits{kMostPasses};
    const exchange::Verdict verdict = exchange::verifyRun(stage, recording, limits);
    if (verdict.cleared != verdict.refusal.empty()) fail("a verdict both cleared and refused");
    if (verdict.refusal.find('\n') != std::string::npos) fail("a refusal of more than one line");
    if (verdict.cleared) {
        if (verdict.timeMs <= 0) fail("a clear without a time");
        if (verdict.deaths < 0) fail("a clear with fewer than no deaths");
        if (verdict.frames < 1 || verdict.frames > kMostPasses) fail("a clear past the bound");
    }
    if (!sameVerdict(verdict, exchange::verifyRun(stage, recording, limits))) {
        fail("the same run replayed twice gives two verdicts");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    const exchange::PublishBody publish = exchange::readPublishBody(body);
    const exchange::RunBody run = exchange::readRunBody(body);
    if (publish.problem.empty()) {
        if (!publish.stage.problem.empty()) fail("a body read whole around a stage that did not");
        checkStage(publish.stage);
        checkStorable(publish.name);
        checkStorable(publish.recording);
        if (run.problem.empty() && run.recording != publish.recording) {
            fail("one body read as two recordings");
        }
        checkReplay(publish.stage.replay, publish.recording);
    } else if (run.problem.empty()) {
        checkStorable(run.recording);
        checkReplay({std::string(kFallbackStage), {}}, run.recording);
    }
    return 0;
}

// pyoko-exchange: the server where players' stages and runs live, every run
// proven by replaying its keys with the game's own frame loop. Also the
// operator's local commands on its database (`admin`), which nothing over
// HTTP can reach.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "cli/command_line.h"
#include "cli/option_values.h"
#include "exchange/server.h"
#include "exchange/store.h"

namespace {

// Used only when --threads is not given and the database is a server.
constexpr unsigned kThreadsPerCoreOnServerDatabase = 4;

// Holds what the command line gives, with the defaults for what it leaves out. An empty db and
// zero threads mean not given, and main fills them in after parsing where it needs to.
struct Options {
    std::string listen = "127.0.0.1:8080";
    std::string db;
    std::string page;
    double addressRate = 50;
    double keyRate = 2;
    long maxReplayPasses = exchange::kDefaultMaxReplayPasses;
    int threads = 0;
    int requestSeconds = 10;
    // Both stay empty unless the admin subcommand is used.
    std::string adminAction;
    std::string adminStage;
};

// $XDG_DATA_HOME/pyoko/exchange.sqlite, made ready to be created.
std::string defaultDatabase(std::string& error) {
    std::string dataHome;
    // Only an absolute path counts. A relative or empty XDG_DATA_HOME is passed over for HOME, so
    // the database never depends on the folder the program is started from.
    if (const char* set = std::getenv("XDG_DATA_HOME"); set != nullptr && set[0] == '/') {
        dataHome = set;
    } else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
        // With HOME=/home/player the database becomes
        // /home/player/.local/share/pyoko/exchange.sqlite.
        dataHome = std::string(home) + "/.local/share";
    } else {
        // An empty result is the sign of failure, and the caller then shows this error.
        error = "no $XDG_DATA_HOME or $HOME to keep the database in; give --db FILE";
        return {};
    }
    const std::filesystem::path folder = std::filesystem::path(dataHome) / "pyoko";
    std::error_code failed;
    // Makes missing parent folders as well, since SQLite creates a file but not its folder. With
    // the error code passed in, a failure is reported rather than thrown, and a folder that
    // already exists is no failure.
    std::filesystem::create_directories(folder, failed);
    if (failed) {
        error = "cannot make " + folder.string() + ": " + failed.message();
        return {};
    }
    return (folder / "exchange.sqlite").string();
}

// HOST:PORT, the host an IPv4 or a bracketed IPv6 address.
bool splitListen(const std::string& listen, exchange::ServerSettings& settings) {
    // The last colon is the one before the port, because an IPv6 host has colons of its own:
    // [::1]:8080 splits into [::1] and 8080. A listen value with no colon, or with nothing before
    // it, is refused.
    const std::size_t colon = listen.rfind(':');
    if (colon == std::string::npos || colon == 0) return false;
    std::string host = listen.substr(0, colon);
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
        // The brackets only keep the address apart from the port, so [::1] is stored as ::1.
        host = host.substr(1, host.size() - 2);
    }
    std::uint64_t port = 0;
    // The upper limit of 65535 is what makes the narrowing to unsigned short below lossless. The
    // settings are written only after this check, so a refused value leaves them as they were.
    if (!text::readWholeNumber(listen.substr(colon + 1), 0, 65535, port)) return false;
    settings.host = host;
    settings.port = static_cast<unsigned short>(port);
    return true;
}

int runAdmin(const CLI::App& app, exchange::Store& store, const Options& options) {
    std::string error;
    // The parser admits only hide and show, so whatever is not hide means show.
    const bool hide = options.adminAction == "hide";
    const exchange::Outcome outcome = store.setStageHidden(options.adminStage, hide, error);
    // A missing stage gets a message naming its id; other failures pass on the store's own error
    // text.
    if (outcome == exchange::Outcome::NotFound) {
        return cli::refuse(app, "no stage " + options.adminStage);
    }
    if (outcome != exchange::Outcome::Done) return cli::refuse(app, error);
    std::printf("%s %s\n", options.adminStage.c_str(), hide ? "hidden" : "shown again");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"pyoko-exchange: keeps players' stages and runs, every run verified by replay.",
                 "pyoko-exchange"};
    Options options;
    cli::addVersion(app);
    app.add_option("--listen", options.listen, "Serve on HOST:PORT (default 127.0.0.1:8080)")
        ->type_name("HOST:PORT");
    // Refusing an empty value here lets main read an empty db as the option not being given.
    app.add_option("--db", options.db,
                   "An SQLite FILE or a postgresql:// address (default "
                   "$XDG_DATA_HOME/pyoko/exchange.sqlite)")
        ->type_name("FILE|URL")
        ->check(cli::kNotEmpty);
    app.add_option("--page", options.page, "Serve the web page's files in DIR too")
        ->type_name("DIR")
        ->check(CLI::ExistingDirectory);
    app.add_option("--address-rate", options.addressRate,
                   "API calls a second from one address, in bursts of twice that; 0: no limit "
                   "(default 50)")
        ->type_name("N")
        ->check(CLI::Range(0.0, 1e9));
    app.add_option("--key-rate", options.keyRate,
                   "Writes a second with one key, in bursts of five times that; 0: no limit "
                   "(default 2)")
        ->type_name("N")
        ->check(CLI::Range(0.0, 1e9));
    app.add_option("--max-replay-passes", options.maxReplayPasses,
                   "The longest run replayed, in loop passes (default 36000: ten minutes)")
        ->type_name("PASSES")
        ->transform(cli::wholeNumber(1, 10000000));
    app.add_option("--threads", options.threads,
                   "Threads serving requests (default: one a core; four a core with PostgreSQL)")
        ->type_name("N")
        ->transform(cli::wholeNumber(1, 256));
    app.add_option("--request-seconds", options.requestSeconds,
                   "The longest a request may take to arrive, and a connection may stay idle "
                   "(default 10)")
        ->type_name("SECONDS")
        ->transform(cli::wholeNumber(1, 3600));
    // The subcommand is optional: without it the program serves.
    CLI::App* admin =
        app.add_subcommand("admin", "The operator's commands on the database (--db), run locally");
    admin->add_option("ACTION", options.adminAction, "hide or show")
        ->required()
        ->check(CLI::IsMember({"hide", "show"}));
    admin->add_option("STAGE_ID", options.adminStage, "The stage's id")->required();
    // A status of zero or more ends the program with that status; a negative one means carry on.
    if (const int status = cli::parse(app, argc, argv); status >= 0) return status;

    std::string error;
    if (options.db.empty()) options.db = defaultDatabase(error);
    // Still empty means that no default could be made, and error says why.
    if (options.db.empty()) return cli::refuse(app, error);
    const std::unique_ptr<exchange::Store> store = exchange::openStore(options.db, error);
    if (!store) return cli::refuse(app, "cannot open the database: " + error);
    // Admin commands finish here, before the listen address is even looked at, so no server is
    // started for them.
    if (admin->parsed()) return runAdmin(app, *store, options);

    exchange::ServerSettings settings;
    if (!splitListen(options.listen, settings)) {
        return cli::refuse(app, "--listen is HOST:PORT, not " + options.listen);
    }
    settings.pageFolder = options.page;
    settings.threads = options.threads;
    // A request waits on a database server's answer with its thread, so more
    // threads than cores keep the cores busy; SQLite answers in the thread.
    if (settings.threads == 0 && exchange::isServerAddress(options.db)) {
        // hardware_concurrency may return 0 when the count is unknown, and the max turns that into
        // one core. Eight cores give 32 threads, an unknown count 4.
        settings.threads = static_cast<int>(kThreadsPerCoreOnServerDatabase *
                                            std::max(1u, std::thread::hardware_concurrency()));
    }
    settings.requestTime = std::chrono::seconds(options.requestSeconds);
    // One option sets both limits, the time for a request to arrive and the time a connection may
    // idle.
    settings.idleTime = settings.requestTime;
    // The second number is the burst: the default 50 a second allows 100 at once, and the key
    // limit below, at 2 a second, allows 10. A rate of 0 gives a burst of 0 too.
    exchange::RateLimiter perAddress({options.addressRate, options.addressRate * 2});
    exchange::RateLimiter perKey({options.keyRate, options.keyRate * 5});
    exchange::Api api{*store, perAddress, perKey, {options.maxReplayPasses}};
    // The store, both limiters and the api are locals of main, so they stay alive until serve
    // returns, and its result becomes the exit status.
    return exchange::serve(settings, api);
}

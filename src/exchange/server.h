// The exchange over HTTP/1.1 (Boost.Beast): the API under /api/, the page's
// files beside it. Every connection is bounded: its header, its body, the
// time a request may take to arrive and the time it may stay idle, and how
// many connections there are at once, so a slow or stalled client cannot
// hold the server. SIGTERM or SIGINT stops taking connections, lets every
// request under way finish and closes the idle ones.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>

#include "exchange/api.h"

namespace exchange {

struct ServerSettings {
    std::string host = "127.0.0.1";
    unsigned short port = 8080;  // 0: any free port (the log line says which)
    std::string pageFolder;      // empty: no page
    std::size_t headerLimit = 8 * 1024;
    std::size_t bodyLimit = 1024 * 1024;
    std::chrono::seconds requestTime{10};  // from a request's first byte to its last
    std::chrono::seconds idleTime{30};     // between requests on one connection
    std::size_t mostConnections = 20000;
    int threads = 0;  // 0: one per core
};

// Serves until SIGTERM or SIGINT; 0 once drained, 1 when it cannot listen.
int serve(const ServerSettings& settings, Api& api);

}  // namespace exchange

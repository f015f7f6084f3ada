/*
 * Runs the HTTP server: accepts connections, reads requests one after another on each, and answers
 * them from the API or from static files. A connection is a Session that goes round read,
 * onHeader, onRequest, send and write until it closes, with its handlers on a strand of its own.
 * API POSTs leave that strand for a single-threaded pool and come back to it with their answer.
 * Worker threads share one io_context, and the Server object holds what the sessions have in
 * common. SIGTERM or SIGINT closes the acceptor and drains the sessions, after which serve
 * returns.
 */
#include "exchange/server.h"

#include <algorithm>
#include <atomic>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "exchange/query_string.h"
#include "exchange/static_files.h"
#include "text/shown_name.h"

namespace exchange {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kLongestLoggedTarget = 200;

class Session;

// Shared by the accept loop, the sessions and the signal handler. It lives in serve's frame and
// keeps references, so settings and api must outlast the call to serve.
struct Server {
    Server(const ServerSettings& chosen, Api& calls) : settings(chosen), api(calls) {}
    const ServerSettings& settings;
    Api& api;
    std::atomic<std::size_t> connections{0};
    std::mutex sessionsLock;
    // Weak pointers, so that being listed here does not keep a session alive; its pending handlers
    // do that.
    std::map<Session*, std::weak_ptr<Session>> sessions;
    bool draining = false;  // under sessionsLock
    // The API's writes, one at a time: replays are serialised anyway.
    asio::thread_pool replays{1};
};

// Method, target and note can carry the client's text, so they go through shownName, the target
// cut to 200 bytes first. A single fprintf writes the whole line, which keeps lines from several
// threads apart. 12345 microseconds show as 12.3ms.
void logLine(const std::string& address, const std::string& method, const std::string& target,
             int status, std::size_t bytes, Clock::time_point started, const std::string& note) {
    const auto took = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - started);
    std::string shownTarget = text::shownName(target.substr(0, kLongestLoggedTarget));
    std::fprintf(stderr, "%s \"%s %s\" %d %zu %.1fms%s%s\n", address.c_str(),
                 text::shownName(method).c_str(), shownTarget.c_str(), status, bytes,
                 static_cast<double>(took.count()) / 1000.0, note.empty() ? "" : " ",
                 text::shownName(note).c_str());
}

// The error a refusal's JSON body names, for the log.
std::string errorOf(int status, const std::string& body) {
    if (status < 400) return {};
    constexpr std::string_view kStart = "{\"error\":\"";
    constexpr std::string_view kEnd = "\"}";
    if (!body.starts_with(kStart) || !body.ends_with(kEnd)) return {};
    // What lies between the two fixed ends, at most 160 bytes: for `{"error":"body too large"}`
    // that is 26 - 10 - 2 = 14.
    return body.substr(kStart.size(),
                       std::min<std::size_t>(160, body.size() - kStart.size() - kEnd.size()));
}

// One connection. Each pending handler holds a shared_ptr to it, so it lives while an operation is
// under way and is destroyed when the last handler lets go. Apart from start's setup, its state is
// touched on the stream's strand, which is why the members need no lock.
class Session : public std::enable_shared_from_this<Session> {
public:
    Session(tcp::socket socket, Server& server) : stream_(std::move(socket)), server_(server) {
        beast::error_code failed;
        // The peer may be gone already, in which case the log shows `?` as the address.
        const tcp::endpoint peer = stream_.socket().remote_endpoint(failed);
        address_ = failed ? "?" : peer.address().to_string();
    }
    ~Session() {
        // Gives back the place that accept counted before it made this session.
        --server_.connections;
        const std::lock_guard<std::mutex> hold(server_.sessionsLock);
        server_.sessions.erase(this);
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    void start() {
        {
            // The listing and the look at draining share one lock with the signal handler: a new
            // session is either in the map when that handler collects them or sees draining set
            // here. Neither can be done in the constructor's place, since weak_from_this needs an
            // owning shared_ptr.
            const std::lock_guard<std::mutex> hold(server_.sessionsLock);
            server_.sessions.emplace(this, weak_from_this());
            draining_ = server_.draining;
        }
        asio::dispatch(stream_.get_executor(), [self = shared_from_this()] { self->read(); });
    }

    // From any thread: close once the request under way, if any, is answered.
    void drain() {
        // Posted to the strand because the flags, parser and buffer belong to it.
        asio::post(stream_.get_executor(), [self = shared_from_this()] {
            self->draining_ = true;
            // With no byte of a request in yet, the read is cancelled, and onReadFailed closes on
            // operation_aborted. A request already begun runs on, and send then answers it without
            // keep-alive.
            if (self->waiting_ && self->parser_ && !self->parser_->got_some() &&
                self->buffer_.size() == 0) {
                self->stream_.socket().cancel();
            }
        });
    }

private:
    void read() {
        // Catches a drain that came while a keep-alive answer was still being written.
        if (draining_) return close();
        // A parser serves one message, so each request gets a new one. buffer_ is kept, since it
        // may already hold the start of the next request.
        parser_.emplace();
        parser_->header_limit(static_cast<std::uint32_t>(server_.settings.headerLimit));
        parser_->body_limit(server_.settings.bodyLimit);
        // The whole header must arrive within this time, however it is
        // spread (a byte at a time gains nothing); the body then gets the
        // request's time afresh (onHeader).
        stream_.expires_after(firstRequest_ ? server_.settings.requestTime
                                            : server_.settings.idleTime);
        firstRequest_ = false;
        waiting_ = true;
        http::async_read_header(stream_, buffer_, *parser_,
                                [self = shared_from_this()](beast::error_code failed, std::size_t) {
                                    self->onHeader(failed);
                                });
    }

    void onHeader(beast::error_code failed) {
        // Taken after the header is in, so the logged time leaves out the idle wait between
        // requests.
        started_ = Clock::now();
        if (failed) return onReadFailed(failed);
        stream_.expires_after(server_.settings.requestTime);
        // A declared length is refused before the body is read. A chunked body declares none; the
        // parser's body_limit stops it during the read, and onReadFailed gives the same answer.
        if (parser_->content_length() && *parser_->content_length() > server_.settings.bodyLimit) {
            return refuse(http::status::payload_too_large, "body too large");
        }
        http::async_read(stream_, buffer_, *parser_,
                         [self = shared_from_this()](beast::error_code bodyFailed, std::size_t) {
                             self->onRequest(bodyFailed);
                         });
    }

    void onReadFailed(beast::error_code failed) {
        waiting_ = false;
        if (failed == http::error::body_limit) {
            return refuse(http::status::payload_too_large, "body too large");
        }
        if (failed == http::error::header_limit) {
            return refuse(http::status::request_header_fields_too_large, "header too large");
        }
        // A timeout part way through a request is logged as 408, but no response is sent. A
        // connection that merely stayed idle closes without a log line, as do an orderly end, a
        // reset and a drain's cancel.
        if (failed == beast::error::timeout && (parser_->got_some() || buffer_.size() != 0)) {
            logLine(address_, "-", "-", 408, 0, started_, "request too slow; closed");
        } else if (failed != http::error::end_of_stream && failed != beast::error::timeout &&
                   failed != asio::error::operation_aborted &&
                   failed != asio::error::connection_reset) {
            if (parser_->got_some()) {
                return refuse(http::status::bad_request, "malformed request");
            }
        }
        close();
    }

    void onRequest(beast::error_code failed) {
        if (failed) return onReadFailed(failed);
        waiting_ = false;
        // The reference stays good until the next read() replaces parser_, which happens only
        // after the answer is written.
        const http::request<http::string_body>& request = parser_->get();
        const std::string target(request.target());
        if (isApiTarget(target) && request.method() == http::verb::options) {
            // A page from another site may read and write here: the API
            // takes no cookies, its only authority is a key the caller made
            // and holds itself, so no site can act with another's.
            auto preflight = std::make_shared<http::response<http::string_body>>();
            preflight->result(http::status::no_content);
            preflight->set(http::field::access_control_allow_origin, "*");
            preflight->set(http::field::access_control_allow_methods, "GET, POST, PUT, DELETE");
            preflight->set(http::field::access_control_allow_headers,
                           "Authorization, Content-Type");
            // In seconds: a browser may reuse this answer for up to a day.
            preflight->set(http::field::access_control_max_age, "86400");
            return send(preflight);
        }
        if (isApiTarget(target) && request.method() == http::verb::post) {
            // A write may replay a run, which waits its turn for the game:
            // off the connection threads, so that reads go on meanwhile.
            ApiRequest call{std::string(request.method_string()), target, request.body(),
                            std::string(request[http::field::authorization]), address_};
            // The call owns copies of the request's strings, so the pool thread does not read the
            // parser. The tracked executor counts as work for the io_context; without it, run()
            // could return during a shutdown while a write is still in the pool, and its answer
            // would never be sent.
            asio::post(
                server_.replays, [self = shared_from_this(), call = std::move(call),
                                  busy = asio::prefer(stream_.get_executor(),
                                                      asio::execution::outstanding_work.tracked)] {
                    ApiResponse answer = handleApi(self->server_.api, call);
                    // answerApi uses the parser and the stream, so it has to run back on the
                    // strand.
                    asio::post(self->stream_.get_executor(),
                               [self, answer = std::move(answer)] { self->answerApi(answer); });
                });
            return;
        }
        if (isApiTarget(target)) {
            // Other API methods run right here on a connection thread, so handleApi must bear
            // calls from several threads at once, alongside the pool's.
            return answerApi(
                handleApi(server_.api,
                          ApiRequest{std::string(request.method_string()), target, request.body(),
                                     std::string(request[http::field::authorization]), address_}));
        }
        auto response = std::make_shared<http::response<http::string_body>>();
        if (request.method() == http::verb::get || request.method() == http::verb::head) {
            // A path with a bad escape arrives here as an empty string.
            StaticFile file = readStaticFile(server_.settings.pageFolder, splitTarget(target).path);
            response->result(static_cast<unsigned>(file.status));
            response->set(http::field::content_type, file.contentType);
            // Tells browsers to keep to the stated content type rather than guess one from the
            // bytes.
            response->set("X-Content-Type-Options", "nosniff");
            response->body() = std::move(file.body);
        } else {
            response->result(http::status::method_not_allowed);
            response->set(http::field::content_type, "text/plain; charset=utf-8");
            response->body() = "method not allowed\n";
        }
        send(response);
    }

    void answerApi(const ApiResponse& answer) {
        auto response = std::make_shared<http::response<http::string_body>>();
        response->result(static_cast<unsigned>(answer.status));
        response->set(http::field::content_type, "application/json");
        response->set(http::field::cache_control, "no-store");
        response->set(http::field::access_control_allow_origin, "*");
        response->body() = answer.body;
        send(response);
    }

    // The answer to the request in parser_, logged and written.
    void send(const std::shared_ptr<http::response<http::string_body>>& response) {
        const http::request<http::string_body>& request = parser_->get();
        // Set before keep_alive, which writes the Connection header according to the version.
        response->version(11);
        response->keep_alive(request.keep_alive() && !draining_);
        response->prepare_payload();
        // Cleared only after prepare_payload has set Content-Length, so a HEAD for a 500-byte page
        // still says 500 while no body goes out, and the log counts 0 bytes.
        if (request.method() == http::verb::head) response->body().clear();
        const int status = response->result_int();
        logLine(address_, std::string(request.method_string()), std::string(request.target()),
                status, response->body().size(), started_, errorOf(status, response->body()));
        write(response);
    }

    // A request refused before it was read whole: answered, then closed,
    // since the rest of it will not be read.
    void refuse(http::status status, const std::string& reason) {
        auto response = std::make_shared<http::response<http::string_body>>(status, 11);
        response->set(http::field::content_type, "application/json");
        response->body() = "{\"error\":\"" + reason + "\"}";
        response->keep_alive(false);
        response->prepare_payload();
        logLine(address_, parser_ ? std::string(parser_->get().method_string()) : "-",
                parser_ ? std::string(parser_->get().target()) : "-", static_cast<int>(status),
                response->body().size(), started_, reason);
        write(response);
    }

    void write(const std::shared_ptr<http::response<http::string_body>>& response) {
        stream_.expires_after(server_.settings.requestTime);
        // async_write keeps only a reference to the message, so the handler holds the shared_ptr
        // until the write ends.
        http::async_write(
            stream_, *response,
            [self = shared_from_this(), response](beast::error_code failed, std::size_t) {
                if (failed || !response->keep_alive()) return self->close();
                self->read();
            });
    }

    // Errors are ignored because the peer may have gone or a timeout may have closed the socket
    // already. No new operation is started afterwards, so the session ends once its last handler
    // is released.
    void close() {
        beast::error_code ignored;
        stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
        stream_.socket().close(ignored);
    }

    beast::tcp_stream stream_;
    Server& server_;
    std::string address_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
    Clock::time_point started_ = Clock::now();
    bool firstRequest_ = true;
    // True from read() until the request is whole or has failed; drain looks at it to find a read
    // it may cancel.
    bool waiting_ = false;
    bool draining_ = false;
};

// Takes one connection, then calls itself for the next, so a single accept is pending at a time.
// The handler captures by reference; the objects live in serve's frame, which outlasts the
// io_context's run.
void accept(tcp::acceptor& acceptor, asio::io_context& context, Server& server) {
    acceptor.async_accept(
        asio::make_strand(context), [&](beast::error_code failed, tcp::socket socket) {
            // Closing the acceptor on shutdown ends the loop here; other failures fall through to
            // another accept.
            if (failed == asio::error::operation_aborted || !acceptor.is_open()) return;
            if (!failed) {
                // Only this handler raises the count and sessions only lower it, so the limit
                // holds without a lock. With a limit of 100 and 100 open, the next socket is
                // closed unanswered; the 503 appears in the log alone.
                if (server.connections.load() >= server.settings.mostConnections) {
                    beast::error_code ignored;
                    socket.close(ignored);
                    logLine("-", "-", "-", 503, 0, Clock::now(), "too many connections; closed");
                } else {
                    ++server.connections;
                    std::make_shared<Session>(std::move(socket), server)->start();
                }
            }
            accept(acceptor, context, server);
        });
}

}  // namespace

int serve(const ServerSettings& settings, Api& api) {
    // hardware_concurrency may return 0 when it cannot tell, hence the floor of one thread.
    const int threads = settings.threads > 0
                            ? settings.threads
                            : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    asio::io_context context(threads);
    Server server(settings, api);
    beast::error_code failed;
    const asio::ip::address address = asio::ip::make_address(settings.host, failed);
    if (failed) {
        std::fprintf(stderr, "pyoko-exchange: %s is not an IP address\n", settings.host.c_str());
        return 1;
    }
    tcp::acceptor acceptor(context);
    const tcp::endpoint endpoint(address, settings.port);
    acceptor.open(endpoint.protocol(), failed);
    // Lets a restarted server bind while connections of the previous run still linger in
    // TIME_WAIT.
    if (!failed) acceptor.set_option(asio::socket_base::reuse_address(true), failed);
    if (!failed) acceptor.bind(endpoint, failed);
    if (!failed) acceptor.listen(asio::socket_base::max_listen_connections, failed);
    if (failed) {
        std::fprintf(stderr, "pyoko-exchange: cannot listen on %s:%u: %s\n", settings.host.c_str(),
                     static_cast<unsigned>(settings.port), failed.message().c_str());
        return 1;
    }
    // With port 0 the system picks a free port, so the line below prints the bound one.
    const tcp::endpoint bound = acceptor.local_endpoint();
    std::fprintf(stderr, "pyoko-exchange: listening on http://%s:%u/\n",
                 bound.address().to_string().c_str(), static_cast<unsigned>(bound.port()));

    asio::signal_set signals(context, SIGTERM, SIGINT);
    signals.async_wait([&](beast::error_code, int) {
        std::fprintf(stderr, "pyoko-exchange: stopping: finishing the requests under way\n");
        beast::error_code ignored;
        acceptor.close(ignored);
        // Declared outside the lock's scope: dropping the last reference runs ~Session, which
        // takes sessionsLock itself and would deadlock if that happened under it.
        std::vector<std::shared_ptr<Session>> open;
        {
            const std::lock_guard<std::mutex> hold(server.sessionsLock);
            server.draining = true;
            for (const auto& [at, session] : server.sessions) {
                if (auto alive = session.lock()) open.push_back(std::move(alive));
            }
        }
        for (const auto& session : open) session->drain();
    });
    accept(acceptor, context, server);

    std::vector<std::thread> workers;
    // Starts at 1 because the calling thread works too: 4 threads are 3 started here and this one.
    // run() returns once the acceptor is closed and no session has work left.
    for (int index = 1; index < threads; ++index) workers.emplace_back([&] { context.run(); });
    context.run();
    for (std::thread& worker : workers) worker.join();
    // A pool thread may be the last to release a session, whose destructor uses server, so the
    // pool is joined before these locals go.
    server.replays.join();
    std::fprintf(stderr, "pyoko-exchange: stopped\n");
    return 0;
}

}  // namespace exchange

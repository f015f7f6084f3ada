// The exchange's JSON API, apart from HTTP: a request's method, target,
// body and caller in, a status and a JSON body out, so that it can be
// driven by the server and by tests alike.
#pragma once

#include <string>

#include "exchange/rate_limits.h"
#include "exchange/store.h"
#include "exchange/verify.h"

namespace exchange {

struct ApiRequest {
    std::string method;  // GET, POST, PUT, DELETE ...
    std::string target;  // path and query, as sent
    std::string body;
    std::string authorization;  // the Authorization header's value, or empty
    std::string address;        // the caller's IP address
};

struct ApiResponse {
    int status = 200;
    std::string body;  // JSON
};

struct Api {
    Store& store;
    RateLimiter& perAddress;  // every API call
    RateLimiter& perKey;      // every call that writes
    ReplayLimits replayLimits;
};

// Whether `target` is the API's (under /api/) rather than the page's.
bool isApiTarget(const std::string& target);

ApiResponse handleApi(Api& api, const ApiRequest& request);

}  // namespace exchange

// HTTP requests the game makes to a stage exchange, answered in the
// background: a request is started in one call and its answer looked for in
// later passes, so that no frame ever waits on the network. The desktop
// backend sends them for real; the headless backend answers from a script
// the test gives (platform/headless/headless.h).
#pragma once

#include <string>

namespace platform {

struct HttpRequest {
    std::string method;     // "GET", "POST", ...
    std::string url;        // http:// or https://
    std::string body;       // sent as application/json when not empty
    std::string bearerKey;  // sent as "Authorization: Bearer KEY" when not empty
};

struct HttpAnswer {
    bool done = false;  // false while the request is still under way
    int status = 0;     // the HTTP status, or 0 when no answer came
    std::string body;
    std::string error;  // why no answer came, in words; empty when one did
};

// A handle for the request now under way, never -1 (a request that cannot
// even start is answered at once with its error).
int startHttpRequest(const HttpRequest& request);
// Never blocks: the answer once it is done (then the handle is spent),
// else an answer with `done` false.
HttpAnswer pollHttpRequest(int handle);
// The answer is no longer wanted; its request finishes unheard.
void forgetHttpRequest(int handle);

}  // namespace platform

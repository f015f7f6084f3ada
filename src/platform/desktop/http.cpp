// Each request runs on a thread of its own with libcurl's blocking easy
// interface; the game only ever looks at what a finished thread left. A name
// lookup or a stalled server can take its time there without holding a frame.
#include "platform/http.h"

#include <curl/curl.h>

#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace platform {
namespace {

// Bounds so that a request never stays under way for ever, and a huge answer
// never fills the memory.
constexpr long kConnectSeconds = 10;
constexpr long kRequestSeconds = 30;
constexpr std::size_t kLargestAnswer = 8 * 1024 * 1024;

struct Exchange {
    std::mutex lock;
    HttpAnswer answer;  // done once the thread has finished
};

std::mutex handlesLock;
std::map<int, std::shared_ptr<Exchange>> exchanges;
int nextHandle = 1;

std::size_t keepBody(char* data, std::size_t size, std::size_t count, void* into) {
    auto* body = static_cast<std::string*>(into);
    const std::size_t bytes = size * count;
    if (body->size() + bytes > kLargestAnswer) return 0;  // ends the transfer
    body->append(data, bytes);
    return bytes;
}

HttpAnswer perform(const HttpRequest& request) {
    HttpAnswer answer;
    answer.done = true;
    CURL* curl = curl_easy_init();
    if (curl == nullptr) {
        answer.error = "the network library could not start";
        return answer;
    }
    char errorText[CURL_ERROR_SIZE] = {};
    curl_slist* headers = nullptr;
    headers = curl_slist_append(headers, "Accept: application/json");
    if (!request.body.empty())
        headers = curl_slist_append(headers, "Content-Type: application/json");
    const std::string authorization = "Authorization: Bearer " + request.bearerKey;
    if (!request.bearerKey.empty()) headers = curl_slist_append(headers, authorization.c_str());
    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    if (request.method == "POST" || !request.body.empty()) {
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.c_str());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(request.body.size()));
    }
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, kConnectSeconds);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, kRequestSeconds);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, keepBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer.body);
    const CURLcode result = curl_easy_perform(curl);
    if (result == CURLE_OK) {
        long status = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        answer.status = static_cast<int>(status);
    } else {
        answer.error = errorText[0] != '\0' ? errorText : curl_easy_strerror(result);
        answer.body.clear();
    }
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return answer;
}

}  // namespace

int startHttpRequest(const HttpRequest& request) {
    static std::once_flag started;
    std::call_once(started, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    auto exchange = std::make_shared<Exchange>();
    int handle = 0;
    {
        const std::lock_guard<std::mutex> guard(handlesLock);
        handle = nextHandle++;
        exchanges[handle] = exchange;
    }
    // The thread holds its own share, so a request forgotten, or still under
    // way at exit, leaves it nothing freed to write into.
    std::thread([exchange, request] {
        HttpAnswer answer = perform(request);
        const std::lock_guard<std::mutex> guard(exchange->lock);
        exchange->answer = std::move(answer);
    }).detach();
    return handle;
}

HttpAnswer pollHttpRequest(int handle) {
    std::shared_ptr<Exchange> exchange;
    {
        const std::lock_guard<std::mutex> guard(handlesLock);
        const auto found = exchanges.find(handle);
        if (found == exchanges.end()) return HttpAnswer{true, 0, {}, "no such request"};
        exchange = found->second;
    }
    HttpAnswer answer;
    {
        const std::lock_guard<std::mutex> guard(exchange->lock);
        if (!exchange->answer.done) return answer;
        answer = std::move(exchange->answer);
    }
    forgetHttpRequest(handle);
    return answer;
}

void forgetHttpRequest(int handle) {
    const std::lock_guard<std::mutex> guard(handlesLock);
    exchanges.erase(handle);
}

}  // namespace platform

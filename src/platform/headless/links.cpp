// Stage links, headless: the page address a test gives, and a record of
// every link shared, all of them taken by the clipboard.
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/headless/pass_input.h"
#include "platform/platform.h"

namespace {

struct Links {
    std::string pageAddress;
    std::vector<std::string> shared;
};

Links links;

}  // namespace

namespace headless {

void setPageAddress(const std::string& address) { links.pageAddress = address; }

const std::vector<std::string>& linksShared() { return links.shared; }

namespace detail {

void resetLinks() { links = Links{}; }

}  // namespace detail

}  // namespace headless

namespace platform {

const char* pageAddress() { return links.pageAddress.c_str(); }

Shared shareLink(const char* link) {
    links.shared.emplace_back(link);
    return Shared::Copied;
}

}  // namespace platform

// Stage links in a browser: the page's own address, and its clipboard, which
// answers later, so the page shows the link and the clipboard's answer
// beside the picture (web/index.html).
#include <emscripten.h>

#include <string>

#include "platform/platform.h"

namespace platform {
namespace {

// NOLINTBEGIN: the page's script, as emscripten takes it.
EM_JS(int, pageAddressBytes, (), { return lengthBytesUTF8(location.href); });
EM_JS(void, readPageAddress, (char* buffer, int size),
      { stringToUTF8(location.href, buffer, size); });
EM_JS(int, offerLink, (const char* link), {
    if (!Module.onShareLink) return 0;
    Module.onShareLink(UTF8ToString(link));
    return 1;
});
// NOLINTEND

std::string address;

}  // namespace

const char* pageAddress() {
    const int bytes = pageAddressBytes();
    address.assign(static_cast<std::size_t>(bytes) + 1, '\0');
    readPageAddress(address.data(), bytes + 1);
    address.resize(static_cast<std::size_t>(bytes));
    return address.c_str();
}

Shared shareLink(const char* link) {
    return offerLink(link) != 0 ? Shared::Asked : Shared::Refused;
}

}  // namespace platform

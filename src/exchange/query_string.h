// The parameters after a target's `?`, percent-decoded.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace exchange {

struct Target {
    std::string path;  // percent-decoded; empty when it held a bad escape
    std::map<std::string, std::string> parameters;
};

Target splitTarget(std::string_view target);

}  // namespace exchange

// qiv72ctl's command line: any bytes, cut into arguments at NUL bytes. The
// parser takes a line or refuses it with a message; what it takes names a
// known command with a count of arguments that command has, a port, and a
// timeout above 0.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "ctl/ctl_options.h"

namespace {
constexpr size_t MaxArguments = 64;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> words = {"qiv72ctl"};
    std::string word;
    for (size_t i = 0; i < size && words.size() < MaxArguments; ++i) {
        if (data[i] == 0) {
            words.push_back(word);
            word.clear();
        } else {
            word += static_cast<char>(data[i]);
        }
    }
    if (!word.empty()) words.push_back(word);
    std::vector<const char*> argv;
    for (const std::string& w : words) argv.push_back(w.c_str());

    CtlOptions o;
    std::string error;
    const bool environment = size > 0 && data[0] % 2 == 0;
    const bool ok = ParseCtlOptions(static_cast<int>(argv.size()), argv.data(), environment ? "/dev/env" : nullptr,
                                    "/dev/default", &o, &error);
    if (!ok) {
        if (error.empty() || error.find('\n') != std::string::npos) std::abort();
        return 0;
    }
    if (o.port.empty() || o.timeoutMs <= 0 || o.seconds < 0.0) std::abort();
    if (o.version) return 0;
    if (o.help) {
        if (!o.command.empty() && CommandHelp(o.command) == nullptr) std::abort();
        return 0;
    }
    if (CommandHelp(o.command) == nullptr || o.command == "help") std::abort();
    return 0;
}

// One libFuzzer program per target; QUORVIN_FUZZ_TARGET names the entry (see targets.h).
#include "targets.h"

#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>

namespace {
const qvfuzz::Target* target = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // Some readers use Qt plugins (the SQLite driver); they need the application object.
    static QCoreApplication app(*argc, *argv);
    target = qvfuzz::FindTarget(QUORVIN_FUZZ_TARGET);
    if (!target) {
        std::fprintf(stderr, "no fuzz target named %s\n", QUORVIN_FUZZ_TARGET);
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    target->run(data, size);
    return 0;
}

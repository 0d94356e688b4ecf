#pragma once

// The entry functions of the fuzz targets: each feeds one input, as bytes from outside, to one
// reader of files the program is given. The libFuzzer programs of this folder call them, and so
// does the normal test suite for every input kept under tests/fuzz-regressions/<name>/.
// An entry returns normally for any input; a crash, a sanitizer report or an escaping exception
// is the finding.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qvfuzz {

struct Target {
    const char* name; // the folder name of its seed corpus and of its regression inputs
    void (*run)(const uint8_t* data, size_t size);
};

// Every target, in a fixed order.
const std::vector<Target>& Targets();
// The target of that name, or nullptr.
const Target* FindTarget(const char* name);

} // namespace qvfuzz

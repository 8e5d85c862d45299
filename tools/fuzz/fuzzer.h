#pragma once

#include "base/error.h"

#include <QByteArray>

#include <cstdint>

namespace teskar {

/// What each fuzzer defines: hands the input to a reader. Throwing Error is the right answer to bad input; any other
/// exception, a crash, a leak, a hang or runaway memory is a finding.
void fuzz(const QByteArray& input);

} // namespace teskar

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    try {
        teskar::fuzz(QByteArray(reinterpret_cast<const char*>(data), static_cast<int>(size)));
    } catch (const teskar::Error&) {
    }
    return 0;
}

// A libFuzzer target around one of the fuzz checks, chosen by name when the
// target is built (VARN_FUZZ_CHECK). A broken property is reported and ends
// the process like a crash, so the fuzzer keeps the input that broke it.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz_checks.h"

namespace {

const fuzz::Check& chosenCheck() {
    static const fuzz::Check* const check = [] {
        for (const fuzz::Check& c : fuzz::kChecks)
            if (std::strcmp(c.name, VARN_FUZZ_CHECK) == 0) return &c;
        std::fprintf(stderr, "no fuzz check named %s\n", VARN_FUZZ_CHECK);
        std::abort();
    }();
    return *check;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string fault = chosenCheck().run({reinterpret_cast<const char*>(data), size});
    if (!fault.empty()) {
        std::fprintf(stderr, "\n%s: property broken: %s\n", VARN_FUZZ_CHECK, fault.c_str());
        std::abort();
    }
    return 0;
}

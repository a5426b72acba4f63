// The system's side of the token store: the environment and the random
// source (the kernel's getrandom on Linux, the system's RNG on Windows).
#include <cerrno>
#include <cstdlib>

#include "remote/token_store.h"

#ifdef _WIN32
#include <windows.h>
#include <bcrypt.h>
#else
#include <sys/random.h>
#endif

namespace {

const char* GetEnvironment(const char* name) { return std::getenv(name); }

bool SystemRandom(uint8_t* bytes, size_t size) {
#ifdef _WIN32
    return BCryptGenRandom(nullptr, bytes, static_cast<ULONG>(size), BCRYPT_USE_SYSTEM_PREFERRED_RNG) == 0;
#else
    size_t done = 0;
    while (done < size) {
        const ssize_t n = getrandom(bytes + done, size - done, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
#endif
}

}  // namespace

TokenStoreSeams SystemTokenStoreSeams() {
#ifdef _WIN32
    return {GetEnvironment, SystemRandom, true};
#else
    return {GetEnvironment, SystemRandom, false};
#endif
}

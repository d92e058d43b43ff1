// Built into every test executable: fixtures hash passwords with libsodium's minimum limits. The
// hashes are as valid as the program's (each carries its own limits); they only cost far less to
// make. The program never lowers its limits; tst_accounts checks them.

#include "common/Passwords.h"

namespace {

const bool g_lowered = []() {
    setPasswordHashLimits(minimumPasswordHashLimits());
    return true;
}();

} // namespace

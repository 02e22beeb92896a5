#pragma once
// The superuser ignores file modes; a test of what an ordinary user may do runs that part in a
// child process that has become such a user.

#include <sys/types.h>

namespace torwick::testing {

struct Identity {
    uid_t uid = 0;
    gid_t gid = 0;
};

bool RunningAsRoot();

// The user "nobody"; 65534, its usual number, where the system has no such entry.
Identity Nobody();

// In a child process: drops root's extra groups, then takes identity's group and user for good,
// real, effective and saved alike. False when a step failed; the child should then end.
bool BecomeForGood(const Identity& identity);

}  // namespace torwick::testing

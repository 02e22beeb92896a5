#include "TestIdentity.h"

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

namespace torwick::testing {

bool RunningAsRoot() { return ::geteuid() == 0; }

Identity Nobody()
{
    const passwd* entry = ::getpwnam("nobody");
    return entry ? Identity{entry->pw_uid, entry->pw_gid} : Identity{65534, 65534};
}

bool BecomeForGood(const Identity& identity)
{
    // Groups first: once the user is no longer root, it may not change them.
    return ::setgroups(0, nullptr) == 0 && ::setresgid(identity.gid, identity.gid, identity.gid) == 0 &&
        ::setresuid(identity.uid, identity.uid, identity.uid) == 0;
}

}  // namespace torwick::testing

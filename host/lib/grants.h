// The program's capability grants: which framework operations the page may
// call. Every grant is for the program's own interface in the windows "main"
// and "help"; everything else is refused by the framework's access check.
//
//   fw::AppContext context;
//   context.grants = command_grant_table();
#pragma once

#include "framework/access.h"

namespace tsr {

// The window labels every grant names, in this order.
inline constexpr const char* kGrantedWindows[] = {"help", "main"};

// The 97 granted operation keys and the opener's URL scope.
fw::CommandGrantTable command_grant_table();

}  // namespace tsr

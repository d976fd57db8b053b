// Lets satin name geometry's types as geometry::X before geometry moves
// into its own namespace. Goes when it does.
#pragma once

namespace tsr {
namespace geometry = ::tsr;
}  // namespace tsr

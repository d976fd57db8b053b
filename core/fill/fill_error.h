// The failure of a fill computation: a calculation error of the stage
// "fill" with an English technical message naming the limit or the cause.
#pragma once
#include <string>

#include "common/calculation_error.h"
#include "common/result.h"

namespace tsr::fill {

inline Error fillFailure(std::string message) {
  return wrapCalculationError(Error{.message = std::move(message)}, "fill");
}

}  // namespace tsr::fill

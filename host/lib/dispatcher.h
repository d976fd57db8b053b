// The one handler of the program's named commands.
#pragma once

#include "framework/app.h"

namespace tsr {

void invoke_handler(fw::App& app, fw::InvokeRequest request, fw::Responder responder);

}  // namespace tsr

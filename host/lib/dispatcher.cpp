#include "lib/dispatcher.h"

namespace tsr {

void invoke_handler(fw::App&, fw::InvokeRequest request, fw::Responder responder) {
    responder(fw::InvokeReply::error("Command " + request.command + " not found"));
}

}  // namespace tsr

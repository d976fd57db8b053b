#include "lib/commands/handlers.h"

namespace tsr::commands::handlers {

void export_file(Call& call) {
    CommandArgs& args = call.args();
    [[maybe_unused]] std::string default_name = args.text("defaultName");
    [[maybe_unused]] Bytes data = args.bytes("data");
    [[maybe_unused]] std::optional<std::vector<Sidecar>> sidecars = args.optional_sidecars("sidecars");
    if (call.args_failed()) return;
    call.not_available();
}

void export_files(Call& call) {
    [[maybe_unused]] std::vector<NamedFile> files = call.args().named_files("files");
    if (call.args_failed()) return;
    call.not_available();
}

void desktop_machine_export(Call& call) {
    CommandArgs& args = call.args();
    [[maybe_unused]] std::vector<NamedFile> files = args.named_files("files");
    [[maybe_unused]] bool folder = args.flag("folder");
    if (call.args_failed()) return;
    call.not_available();
}

// This platform has no machine-export target to publish to.
void machine_export_publish(Call& call) {
    [[maybe_unused]] std::string operation_id = call.args().text("operationId");
    if (call.args_failed()) return;
    call.reply(fw::InvokeReply::error("publication.invalid"));
}

}  // namespace tsr::commands::handlers

// The tablet build's document commands. This platform has none of the
// tablet's document providers, so most of them refuse; the checks they still
// make first are those whose answer does not depend on a provider.
#include <algorithm>
#include <array>

#include "documents/chosen_paths.h"
#include "documents/tablet_staging.h"
#include "framework/app_paths.h"
#include "lib/commands/document_state.h"
#include "lib/commands/handlers.h"
#include "lib/context.h"

namespace tsr::commands::handlers {
namespace {

// The two refusals used in this file. This one answers requests that pass the checks made here and
// would need the tablet; kAccess answers those that fail them.
constexpr std::string_view kIosOnly = documents::kIosOnly;
constexpr std::string_view kAccess = documents::kIosAccess;

void fail(Call& call, std::string_view text) { call.reply(fw::InvokeReply::error(std::string(text))); }

// Actions that would need the tablet's own document browser.
bool is_provider_action(const nlohmann::json& request) {
    // Names are compared whole and case-sensitively, so "open" matches and "Open" does not.
    static constexpr std::array<std::string_view, 5> kActions = {"open", "rename", "location", "chooseTarget",
                                                                 "releaseTarget"};
    // A request that is no object, or whose action is missing or not a string, counts as no
    // provider action, so ios_document answers it with kAccess. The string check must also come
    // before get_ref, which throws on a value of another type.
    if (!request.is_object()) return false;
    auto action = request.find("action");
    if (action == request.end() || !action->is_string()) return false;
    const std::string& name = action->get_ref<const std::string&>();
    return std::find(kActions.begin(), kActions.end(), name) != kActions.end();
}

void read_reference(Call& call) {
    std::string reference = call.args().text("reference");
    if (call.args_failed()) return;
    fail(call, reference.starts_with("tsr-document://") ? kIosOnly : kAccess);
}

// The value is read for its check alone: a failed read ends the call before the refusal is sent.
void one_text_then_ios_only(Call& call, std::string_view key) {
    [[maybe_unused]] std::string value = call.args().text(key);
    if (call.args_failed()) return;
    fail(call, kIosOnly);
}

}  // namespace

void ios_document(Call& call) {
    nlohmann::json request = call.args().value("request");
    if (call.args_failed()) return;
    fail(call, is_provider_action(request) ? kIosOnly : kAccess);
}

void ios_save_files(Call& call) {
    CommandArgs& args = call.args();
    std::string target_id = args.text("targetId");
    std::vector<NamedFile> files = args.named_files("files");
    if (call.args_failed()) return;
    // The target id is passed on unchecked, and whatever save_files returns, reply or error,
    // becomes the answer. The job owns both arguments because the handler does not wait for it.
    on_pool_answering(call, [target_id = std::move(target_id), files = std::move(files)]() -> fw::Result<fw::InvokeReply> {
        return documents::save_files(fw::local_data_dir(kAppIdentifier), target_id, files);
    });
}

// The one tablet command that works here: the staged copy stays, and its path is the answer.
void ios_stage_media(Call& call) {
    CommandArgs& args = call.args();
    std::string name = args.text("name");
    Bytes data = args.bytes("data");
    if (call.args_failed()) return;
    on_pool_answering(call, [name = std::move(name), data = std::move(data)]() -> fw::Result<fw::InvokeReply> {
        // A failed staging leaves through TRY with its own error, so a path is answered only for a
        // copy that was made.
        const std::filesystem::path staged = TRY(documents::stage_media(fw::local_data_dir(kAppIdentifier), name, data));
        return reply_json(nlohmann::json(staged.string()));
    });
}

void ios_read_document(Call& call) { read_reference(call); }
void ios_read_companion(Call& call) { read_reference(call); }

void ios_adopt_document(Call& call) {
    std::string path = call.args().text("path");
    if (call.args_failed()) return;
    on_pool_answering(call, [path = std::move(path)]() -> fw::Result<fw::InvokeReply> {
        // Both outcomes are errors; the test only picks the text. A path must be chosen and also
        // have an adoptable name to get kIosOnly, and the name is not examined when the first
        // check fails.
        const bool adoptable = documents::is_chosen_path(path) && documents::is_adoptable_document_name(path);
        return fw::Error::from_text(std::string(adoptable ? kIosOnly : kAccess));
    });
}

void ios_export_stage(Call& call) {
    CommandArgs& args = call.args();
    [[maybe_unused]] std::string operation_id = args.text("operationId");
    [[maybe_unused]] std::vector<NamedFile> files = args.named_files("files");
    std::optional<std::string> target_id = args.optional_text("targetId");
    if (call.args_failed()) return;
    // The && binds before the ?:, so only a target id that is present and malformed gives kAccess.
    // No target id gives kIosOnly, as does a well-formed UUID; "abc" gives kAccess.
    fail(call, target_id && !reads_as_uuid(*target_id) ? kAccess : kIosOnly);
}

void ios_export_destination(Call& call) {
    CommandArgs& args = call.args();
    // Both keys are read for their checks only. Unlike ios_export_stage, the form of the target id
    // makes no difference here.
    [[maybe_unused]] std::string operation_id = args.text("operationId");
    [[maybe_unused]] std::optional<std::string> target_id = args.optional_text("targetId");
    if (call.args_failed()) return;
    fail(call, kIosOnly);
}

void ios_export_publish(Call& call) { one_text_then_ios_only(call, "operationId"); }
void ios_export_pending(Call& call) { fail(call, kIosOnly); }
void ios_export_discard(Call& call) { one_text_then_ios_only(call, "operationId"); }

}  // namespace tsr::commands::handlers

#include "fonts/system_fonts.h"
#include "lib/commands/handlers.h"

namespace tsr::commands::handlers {

// Both run on the window's thread: the list is cached (fonts/system_fonts.h
// says when it is made afresh), and a font file is read only when chosen.
void list_system_fonts(Call& call) {
    nlohmann::ordered_json listed = nlohmann::ordered_json::array();
    for (const fonts::SystemFont& font : fonts::system_fonts().list())
        listed.push_back({{"name", font.name}, {"family", font.family}, {"path", font.path}});
    call.reply(reply_json(listed));
}

void read_system_font(Call& call) {
    std::string path = call.args().text("path");
    if (call.args_failed()) return;
    auto bytes = fonts::system_fonts().read(path);
    call.reply(bytes ? reply_bytes(bytes.release_value()) : reply_error(bytes.error()));
}
void stitch_font_library_read(Call& call) { call.not_available(); }

// An argument failure leaves the catalogue untouched: the write never starts.
void stitch_font_library_write(Call& call) { texts_then_not_available(call, {"json"}); }

void outline_font_preferences(Call& call) { call.not_available(); }
void outline_font_read(Call& call) { texts_then_not_available(call, {"name"}); }

void outline_font_write(Call& call) {
    CommandArgs& args = call.args();
    [[maybe_unused]] std::string name = args.text("name");
    [[maybe_unused]] std::optional<std::string> data = args.optional_text("data");
    [[maybe_unused]] std::optional<bool> favorite = args.optional_flag("favorite");
    [[maybe_unused]] std::optional<bool> legacy = args.optional_flag("legacy");
    if (call.args_failed()) return;
    call.not_available();
}

void outline_font_remove(Call& call) { texts_then_not_available(call, {"name"}); }

void outline_font_migrate(Call& call) {
    CommandArgs& args = call.args();
    [[maybe_unused]] std::vector<std::string> favorites = args.texts("favorites");
    [[maybe_unused]] bool complete = args.flag("complete");
    if (call.args_failed()) return;
    call.not_available();
}

}  // namespace tsr::commands::handlers

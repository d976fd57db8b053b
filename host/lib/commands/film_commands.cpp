/*
 * Checks what the print and film commands were sent and then answers that the operation is not
 * available here. Most take JSON keys, while film_chunk takes a raw body described by headers,
 * which the helpers look up and parse.
 */
#include <charconv>

#include "lib/commands/handlers.h"

namespace tsr::commands::handlers {
namespace {

// 8 MiB, or 8388608 bytes: a chunk of exactly that size passes and one byte more is refused.
constexpr std::size_t kMaxFilmChunk = 8u * 1024 * 1024;

// Header text that is visible ASCII, blanks and tabs included.
bool is_printable(std::string_view text) {
    // Read as unsigned, so a UTF-8 byte such as 0xC3 counts as 195 and fails the upper bound.
    // Empty text passes.
    for (unsigned char c : text)
        if (c != '\t' && (c < 0x20 || c > 0x7e)) return false;
    return true;
}

// The pointer leads into the request's headers and is valid only as long as they are.
const std::string* header(const fw::InvokeRequest& request, const char* name) {
    auto it = request.headers.find(name);
    return it == request.headers.end() ? nullptr : &it->second;
}

std::optional<std::uint64_t> decimal(const std::string* text) {
    if (!text || text->empty()) return std::nullopt;
    std::uint64_t value = 0;
    auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), value);
    // The whole text must be digits that fit 64 bits: `12` gives 12, while `12x`, `-1`, ` 7` and
    // 18446744073709551616 are refused.
    if (ec != std::errc() || end != text->data() + text->size()) return std::nullopt;
    return value;
}

}  // namespace

void print_file(Call& call) {
    CommandArgs& args = call.args();
    [[maybe_unused]] std::string name = args.text("name");
    [[maybe_unused]] Bytes data = args.bytes("data");
    if (call.args_failed()) return;
    call.not_available();
}

void film_begin(Call& call) { texts_then_not_available(call, {"name"}); }

// The chunk is the raw body itself; the headers name the recording and the
// chunk's place in it.
void film_chunk(Call& call) {
    const fw::InvokeRequest& request = call.request();
    const std::string* id = header(request, "x-film-id");
    auto fail = [&](const char* code) { call.reply(fw::InvokeReply::error(code)); };
    if (!id || !is_printable(*id)) return fail("film-id");
    // The order of these checks decides the code: a chunk with both a bad id and a bad sequence
    // answers film-id.
    if (!decimal(header(request, "x-film-sequence"))) return fail("film-sequence");
    if (!request.raw_body) return fail("film-binary-required");
    if (request.body.empty() || request.body.size() > kMaxFilmChunk) return fail("film-size-or-sequence");
    call.not_available();
}

void film_finish(Call& call) { texts_then_not_available(call, {"id"}); }
void film_discard(Call& call) { texts_then_not_available(call, {"id"}); }

void film_publish(Call& call) {
    CommandArgs& args = call.args();
    [[maybe_unused]] std::string id = args.text("id");
    [[maybe_unused]] std::optional<std::string> target_id = args.optional_text("targetId");
    if (call.args_failed()) return;
    call.not_available();
}

}  // namespace tsr::commands::handlers

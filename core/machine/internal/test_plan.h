// Small plans for the machine-file tests, written as they read: a list of
// {x, y, cmd} in millimetres and the thread colours.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "machine/machine_encoding.h"

namespace tsr::machine::testing {

// The id comes from hex, so two entries of the same colour share one id, such as "c-#ff0000". An
// empty name falls back to hex.
inline Json thread(const std::string& hex, const std::string& name = "") {
  Json entry = Json::object();
  entry["id"] = "c-" + hex;
  entry["hex"] = hex;
  entry["name"] = name.empty() ? hex : name;
  return entry;
}

inline Json catalogueThread(const std::string& hex, const std::string& name, const std::string& manufacturer,
                            const std::string& series, const std::string& code) {
  Json entry = thread(hex, name);
  entry["thread"] = Json{{"manufacturer", manufacturer}, {"series", series}, {"code", code}};
  return entry;
}

// Takes the commands as listed and adds no end command; a test that needs one must put end() last.
inline plan::StitchPlan stitchPlan(std::initializer_list<plan::StitchCommand> commands,
                                   std::vector<Json> threads = {}) {
  plan::StitchPlan out;
  out.stitches = commands;
  out.threadOrder = std::move(threads);
  return out;
}

inline plan::StitchCommand stitch(double x, double y) { return {x, y, plan::StitchCmd::kStitch}; }
inline plan::StitchCommand jump(double x, double y) { return {x, y, plan::StitchCmd::kJump}; }
// The zeros do not send the needle to the origin: splitMoves and absolutePositions ignore the
// coordinates of commands that are neither stitch nor jump.
inline plan::StitchCommand trim() { return {0, 0, plan::StitchCmd::kTrim}; }
inline plan::StitchCommand colorChange() { return {0, 0, plan::StitchCmd::kColorChange}; }
inline plan::StitchCommand stop() { return {0, 0, plan::StitchCmd::kStop}; }
inline plan::StitchCommand end() { return {0, 0, plan::StitchCmd::kEnd}; }

// Takes ints so that values above 127 need no cast at the call; the low 8 bits are kept.
inline Bytes bytesOf(std::initializer_list<int> values) {
  Bytes out;
  for (int v : values) out.push_back(static_cast<std::uint8_t>(v));
  return out;
}

// at + n must not exceed bytes.size(), since the iterators are not checked.
inline Bytes slice(const Bytes& bytes, std::size_t at, std::size_t n) {
  return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.begin() + static_cast<std::ptrdiff_t>(at + n));
}

inline std::uint32_t u32le(const Bytes& b, std::size_t at) { return readU32le(b, at); }
inline std::uint32_t u32be(const Bytes& b, std::size_t at) {
  // Widening before the shift keeps a top byte of 0x80 or more out of the sign bit of int.
  return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) | (std::uint32_t{b[at + 2]} << 8) | b[at + 3];
}
inline long i32be(const Bytes& b, std::size_t at) { return static_cast<std::int32_t>(u32be(b, at)); }
inline unsigned u16le(const Bytes& b, std::size_t at) { return b[at] | (b[at + 1] << 8); }
inline unsigned u16be(const Bytes& b, std::size_t at) { return (b[at] << 8) | b[at + 1]; }

}  // namespace tsr::machine::testing

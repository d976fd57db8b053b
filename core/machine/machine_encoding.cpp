/*
 * Converts plan commands in millimetres into relative machine moves, picks the writer for a format
 * name, and translates between hex colour text and numbers. splitMoves and absolutePositions round
 * through the same toMachineUnits, so the moves of a plan add up to its absolute positions.
 * Cutting a long move adds records to the first list but not to the second, so their indices need
 * not match.
 */
#include "machine/machine_encoding.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "common/js_math.h"
#include "common/js_round.h"
#include "machine/dst.h"
#include "machine/exp.h"
#include "machine/jef.h"
#include "machine/pes.h"
#include "machine/vp3.h"
#include "machine/xxx.h"

namespace tsr::machine {

using plan::StitchCmd;
using plan::StitchPlan;

namespace {

bool isMove(StitchCmd cmd) { return cmd == StitchCmd::kStitch || cmd == StitchCmd::kJump; }

// Pieces needed for one axis, rounded up: 121 fits a limit of 121 in one piece, 122 takes two.
// limit must be positive.
int ceilDiv(int value, int limit) { return (std::abs(value) + limit - 1) / limit; }

// At least 1, so a move of zero length still yields a record. With a limit of 127, a jump of (100,
// 0) stays whole, while a stitch of that length exceeds 90 and becomes two pieces.
int pieceCount(StitchCmd cmd, int dx, int dy, int limit) {
  int n = std::max({1, ceilDiv(dx, limit), ceilDiv(dy, limit)});
  // hypot(dx, dy) never exceeds |dx| + |dy|: short stitches skip it.
  if (cmd == StitchCmd::kStitch && std::abs(dx) + std::abs(dy) > kMaxStitchPiece) {
    n = std::max(n, static_cast<int>(std::ceil(jsHypot(dx, dy) / kMaxStitchPiece)));
  }
  return n;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

int toMachineUnits(double mm) {
  const double units = jsRound(mm * 10);
  // NaN would pass through the clamp, and converting it to int is undefined.
  if (std::isnan(units)) return 0;
  // Coordinates far outside any hoop would overflow int; clamp them so the
  // writers' own limits (not undefined behaviour) decide what happens.
  return static_cast<int>(std::clamp(units, -1e9, 1e9));
}

std::vector<MachineRecord> splitMoves(const StitchPlan& plan, int limit) {
  std::vector<MachineRecord> out;
  out.reserve(plan.stitches.size());
  // The needle position is kept as rounded absolute units, so rounding errors do not add up:
  // targets of 0.04 and 0.08 mm give moves of 0 and 1.
  int px = 0, py = 0;
  for (const plan::StitchCommand& command : plan.stitches) {
    if (!isMove(command.cmd)) {
      out.push_back({command.cmd, 0, 0});
      continue;
    }
    const int tx = toMachineUnits(command.x), ty = toMachineUnits(command.y);
    const int dx = tx - px, dy = ty - py;
    const int n = pieceCount(command.cmd, dx, dy, limit);
    if (n == 1) {
      out.push_back({command.cmd, dx, dy});
      px = tx;
      py = ty;
      continue;
    }
    int lastX = px, lastY = py;
    for (int k = 1; k <= n; ++k) {
      // Piece ends are rounded from the whole move, so the pieces add up to dx exactly: a jump of
      // 250 at limit 121 ends at 83, 167 and 250, giving 83, 84 and 83.
      const int ex = px + static_cast<int>(jsRound(static_cast<double>(dx) * k / n));
      const int ey = py + static_cast<int>(jsRound(static_cast<double>(dy) * k / n));
      // The original command goes on the last piece and the earlier ones are jumps, so a cut
      // stitch still makes one stitch, at its target.
      out.push_back({k < n ? StitchCmd::kJump : command.cmd, ex - lastX, ey - lastY});
      lastX = ex;
      lastY = ey;
    }
    px = tx;
    py = ty;
  }
  return out;
}

std::vector<MachinePoint> absolutePositions(const StitchPlan& plan) {
  std::vector<MachinePoint> out;
  out.reserve(plan.stitches.size());
  MachinePoint at;
  for (const plan::StitchCommand& command : plan.stitches) {
    if (isMove(command.cmd)) at = {toMachineUnits(command.x), toMachineUnits(command.y)};
    out.push_back(at);
  }
  return out;
}

Result<Bytes> machineFileBytes(std::string_view format, const StitchPlan& plan,
                               std::string_view designName, const MachinePlanFlags& flags) {
  if (format == "dst") return writeDst(plan, designName);
  if (format == "exp") return writeExp(plan);
  if (format == "jef") return writeJef(plan);
  if (format == "vp3") return writeVp3(plan, flags);
  if (format == "xxx") return writeXxx(plan);
  if (format == "tap") return writeTap(plan);
  return writePes(plan, designName);
}

Rgb parseHexColour(std::string_view hex) {
  std::string digits(hex.substr(!hex.empty() && hex[0] == '#' ? 1 : 0));
  // "f0a" becomes "ff00aa".
  if (digits.size() == 3) digits = {digits[0], digits[0], digits[1], digits[1], digits[2], digits[2]};
  auto pair = [&](std::size_t at) {
    // A missing or unreadable pair gives 0 without affecting the others: "12zz34" reads as 18, 0,
    // 52.
    if (digits.size() < at + 2) return 0;
    const int hi = hexDigit(digits[at]), lo = hexDigit(digits[at + 1]);
    return hi < 0 || lo < 0 ? 0 : hi * 16 + lo;
  };
  return {pair(0), pair(2), pair(4)};
}

// Uses the low 8 bits of each channel, so values are expected in 0 to 255.
std::string hexText(Rgb colour) {
  static const char* kDigits = "0123456789abcdef";
  std::string out = "#";
  for (int v : {colour.r, colour.g, colour.b}) {
    out += kDigits[(v >> 4) & 15];
    out += kDigits[v & 15];
  }
  return out;
}

}  // namespace tsr::machine

/*
 * Flattens the drawn objects into parallel arrays of coordinates, colours and depths. Each object
 * first becomes coloured runs: a stitch glyph through its commands split by thread, another object
 * through its preview runs in one colour. Its segments are counted before the first is appended,
 * because the count fixes how depth is spread over the object's band. The arrays grow together in
 * appendSegment, so they stay in step with the running count that each range takes as its start.
 */
#include "plan/instance_buffers.h"

#include <algorithm>
#include <cmath>

#include "common/js_math.h"
#include "lettering/glyph_placement.h"
#include "plan/free_end_index.h"
#include "plan/preview_runs.h"

namespace tsr::plan {

using geometry::Point;
using geometry::Polyline;
using model::ObjectView;
using model::StitchMode;

namespace {

// Depths begin at 0.07 and the bands end at 0.07 + 0.86 = 0.93. An object fills at most 95 % of
// its band, which leaves a gap before the next one.
constexpr double kBandStart = 0.07;
constexpr double kBandsSpan = 0.86;
constexpr double kBandFill = 0.95;
constexpr double kGrey = 0.5;
// A faint sheen across each stitch, so neighbouring stitches of one colour
// stay apart on screen.
constexpr double kSheen = 0.05;
constexpr double kSheenFrequency = 0.9;
constexpr double kSheenPhase = 1.7;

struct ColoredRuns {
  std::array<double, 3> rgb;
  std::vector<Polyline> runs;
};

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::array<double, 3> colorOf(const std::string& colorId, const ColorHexes& colors) {
  const auto found = colors.find(colorId);
  return hexColor(found == colors.end() ? std::string() : found->second);
}

// A glyph's lines per thread: its commands cut at every colour change, each
// part in the palette colour of its thread.
std::vector<ColoredRuns> glyphParts(const ObjectView& object, const ColorHexes& colors) {
  Result<std::vector<StitchCommand>> commands = lettering::glyphCommands(object);
  // A glyph whose commands fail draws nothing but still gets its range entry, while a failed
  // preview run ends the whole build.
  if (commands.isError()) return {};
  const std::vector<std::string> threads = lettering::glyphThreadIds(object);
  std::vector<ColoredRuns> parts;
  std::vector<StitchCommand> part;
  auto close = [&] {
    // The number of parts closed so far is the index of the current thread; past the end of the
    // list the object's own colour is used.
    const std::size_t k = parts.size();
    const std::string& id = k < threads.size() ? threads[k] : object.colorId();
    parts.push_back(ColoredRuns{colorOf(id, colors), stitchRunsOf(part)});
    part.clear();
  };
  for (const StitchCommand& c : commands.value()) {
    if (c.cmd == StitchCmd::kColorChange) {
      close();
    } else if (c.cmd != StitchCmd::kStop && c.cmd != StitchCmd::kEnd) {
      part.push_back(c);
    }
  }
  close();
  return parts;
}

// Must count just what the loops in instanceBuffers append. A run of n points gives n - 1
// segments, and the test for fewer than two keeps the unsigned subtraction from wrapping on an
// empty run.
std::size_t segmentCount(const std::vector<ColoredRuns>& parts) {
  std::size_t m = 0;
  for (const ColoredRuns& part : parts) {
    for (const Polyline& run : part.runs) m += run.size() < 2 ? 0 : run.size() - 1;
  }
  return m;
}

void appendSegment(InstanceBuffers& out, Point a, Point b, const std::array<double, 3>& rgb, double depth) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double length = std::sqrt(dx * dx + dy * dy);
  // A stitch of no length has no across direction; it shows its plain colour.
  const double across = length > 0 ? ((a.x + b.x) / 2 * -dy + (a.y + b.y) / 2 * dx) / length : 0;
  // `across` is the offset of the stitch's middle from the origin along its normal, so parallel
  // stitches side by side get different values. The factor stays within 0.95 to 1.05, which is why
  // bright channels are capped at 1 below.
  const double sheen = 1 + kSheen * jsSin(across * kSheenFrequency + kSheenPhase);
  for (double v : {a.x, a.y, b.x, b.y}) out.segs.push_back(static_cast<float>(v));
  for (double channel : rgb) out.cols.push_back(static_cast<float>(std::min(1.0, channel * sheen)));
  out.depth.push_back(static_cast<float>(depth));
  ++out.count;
}

}  // namespace

std::array<double, 3> hexColor(const std::string& hex) {
  const std::string digits = !hex.empty() && hex[0] == '#' ? hex.substr(1) : hex;
  if (digits.size() < 6) return {kGrey, kGrey, kGrey};
  std::array<double, 3> rgb{};
  for (std::size_t i = 0; i < 3; ++i) {
    const int high = hexDigit(digits[2 * i]), low = hexDigit(digits[2 * i + 1]);
    if (high < 0 || low < 0) return {kGrey, kGrey, kGrey};
    rgb[i] = (high * 16 + low) / 255.0;
  }
  return rgb;
}

Result<InstanceBuffers> instanceBuffers(model::ObjectViews objects, const ColorHexes& colors,
                                        const SettingsSnapshot& settings) {
  const FreeEndIndex freeEnds = freeEndIndexOf(objects);
  std::vector<std::size_t> drawn;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    if (objects[i]->visible() && objects[i]->mode() != StitchMode::kNone) drawn.push_back(i);
  }
  const double band = kBandsSpan / static_cast<double>(std::max<std::size_t>(1, drawn.size()));
  InstanceBuffers out;
  for (std::size_t u = 0; u < drawn.size(); ++u) {
    const ObjectView& object = *objects[drawn[u]];
    std::vector<ColoredRuns> parts;
    if (object.isStitchGlyph()) {
      parts = glyphParts(object, colors);
    } else {
      const RunsRef runs = TSR_TRY(previewRuns(object, objects.subspan(drawn[u] + 1), freeEnds, settings));
      parts.push_back(ColoredRuns{colorOf(object.colorId(), colors), *runs});
    }
    const std::size_t m = segmentCount(parts);
    const double start = kBandStart + static_cast<double>(u) * band;
    const InstanceRange range{.start = out.count, .count = m};
    std::size_t k = 0;
    for (const ColoredRuns& part : parts) {
      for (const Polyline& run : part.runs) {
        for (std::size_t i = 0; i + 1 < run.size(); ++i, ++k) {
          // With two drawn objects the band is 0.43: three segments of the first rise by 0, 0.204
          // and 0.4085 and end at 0.4785, below the second's start at 0.50. A lone segment sits at
          // the start and avoids a division by zero.
          const double rise = m > 1 ? static_cast<double>(k) / static_cast<double>(m - 1) * band * kBandFill : 0;
          appendSegment(out, run[i], run[i + 1], part.rgb, start + rise);
        }
      }
    }
    out.ranges.emplace_back(object.id(), range);
  }
  return out;
}

}  // namespace tsr::plan

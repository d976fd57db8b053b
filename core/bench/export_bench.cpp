// Writing about 100,000 stitches as every export file: the seven machine
// formats from a plan of fill-like rows in six colour blocks with a jump and
// a trim between rows, and the SVG and DXF drawings from a design's shapes: a
// grid of filled discs (curves, so the DXF flattens them), profiled satin
// lines and running waves over a 320 × 320 mm hoop. The plan is made
// directly rather than compiled, so the figures are those of the writers
// alone and the benchmark starts at once.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <string>

#include "machine/machine_encoding.h"
#include "model/project_view.h"
#include "plan/plan_readers.h"
#include "vector/dxf_export.h"
#include "vector/svg_export.h"

namespace tsr::bench {

using geometry::Point;

namespace {

// 22 cells of 14 mm span 308 mm and so fit the 320 mm hoop. With three objects in a cell the
// design has 22 × 22 × 3 = 1452 objects.
constexpr int kColumns = 22;
constexpr double kPitchMm = 14;
constexpr int kColours = 6;

Json pointJson(Point p) { return Json{{"x", p.x}, {"y", p.y}}; }

Json anchorJson(Point p, Point hIn, Point hOut) {
  return Json{{"p", pointJson(p)}, {"hIn", pointJson(hIn)}, {"hOut", pointJson(hOut)}, {"smooth", true}};
}

Json disc(Point centre, double r) {
  const double k = 0.5522847498307936 * r;
  Json anchors = Json::array();
  for (int a = 0; a < 4; ++a) {
    const double angle = a * std::numbers::pi / 2;
    const Point p{centre.x + r * std::cos(angle), centre.y + r * std::sin(angle)};
    // The tangent at p, at right angles to the radius: at angle 0 p lies r to the right of the
    // centre and t is (0, k). One handle goes back along it and the other forward, so neighbouring
    // curves join smoothly.
    const Point t{-std::sin(angle) * k, std::cos(angle) * k};
    anchors.push_back(anchorJson(p, subtract(p, t), add(p, t)));
  }
  return Json{{"subpaths", Json::array({Json{{"closed", true}, {"anchors", anchors}}})}};
}

Json wave(Point start, double length) {
  Json anchors = Json::array();
  for (int a = 0; a <= 4; ++a) {
    // Five anchors, alternately 1.5 mm to either side of the start's height. For a length of 10
    // they stand 2.5 mm apart, so the 1.2 mm handles of neighbours do not overlap.
    const Point p{start.x + length * a / 4, start.y + (a % 2 == 0 ? -1.5 : 1.5)};
    anchors.push_back(anchorJson(p, Point{p.x - 1.2, p.y}, Point{p.x + 1.2, p.y}));
  }
  return Json{{"subpaths", Json::array({Json{{"closed", false}, {"anchors", anchors}}})}};
}

Json objectJson(int i, Json path, Json params) {
  // The integer division deals the objects out in blocks of 1452 / 6 = 242 per colour: object 241
  // gets c0, 242 gets c1 and the last, 1451, gets c5. The divisor must stay equal to the number of
  // objects benchDesign makes, or colours outside the palette could be named.
  return Json{{"id", "o" + std::to_string(i)}, {"name", "Motiv " + std::to_string(i)},
              {"path", std::move(path)},       {"colorId", "c" + std::to_string(i * kColours / (3 * kColumns * kColumns))},
              {"params", std::move(params)},   {"visible", true},
              {"locked", false}};
}

Json benchDesign() {
  Json objects = Json::array();
  const Json fill = {{"mode", "fill"}, {"angleDeg", 45}, {"spacingMm", 0.24}, {"maxStitchLenMm", 4},
                     {"underlay", "zigzag"}, {"pullCompMm", 0.2}, {"pattern", "standard"}};
  const Json satin = {{"mode", "satin"}, {"style", "contour"}, {"widthMm", 2}, {"spacingMm", 0.3}, {"cap", "auto"},
                      {"widthProfile", Json::array({Json{{"position", 0}, {"widthMm", 0.6}},
                                                    Json{{"position", 0.5}, {"widthMm", 2.5}},
                                                    Json{{"position", 1}, {"widthMm", 0.6}}})}};
  const Json running = {{"mode", "running"}, {"stitchLenMm", 2.5}, {"bean", false}};
  int i = 0;
  for (int row = 0; row < kColumns; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      // Centres the grid on 0: the first cell lies at -21 × 14 / 2 = -147 and the last at 147.
      const double origin = -(kColumns - 1) * kPitchMm / 2;
      const Point at{origin + kPitchMm * column, origin + kPitchMm * row};
      objects.push_back(objectJson(i++, disc(at, 4.2), fill));
      objects.push_back(objectJson(i++, wave(Point{at.x - 5, at.y + 5.6}, 10), satin));
      objects.push_back(objectJson(i++, wave(Point{at.x - 5, at.y - 5.6}, 10), running));
    }
  }
  Json palette = Json::array();
  // Must hold as many entries as kColours; with a larger count the rest would be null pointers,
  // which cannot become text.
  const char* hexes[kColours] = {"#c81e3a", "#2e7d32", "#1565c0", "#f9a825", "#6a1b9a", "#37474f"};
  for (int c = 0; c < kColours; ++c) {
    palette.push_back(Json{{"id", "c" + std::to_string(c)}, {"hex", hexes[c]}, {"name", hexes[c]}});
  }
  return Json{{"designName", "Export benchmark"}, {"objects", std::move(objects)}, {"palette", std::move(palette)},
              {"hoop", Json{{"name", "320 x 320"}, {"widthMm", 320}, {"heightMm", 320}}}};
}

const Json& design() {
  // Built at the first call and kept until the program ends, so the view in BM_ExportDrawing can
  // borrow from it.
  static const Json record = benchDesign();
  return record;
}

// 6 colours × 86 rows × 200 stitches make 103,200 stitches.
constexpr int kRowsPerBlock = 86;
constexpr int kStitchesPerRow = 200;
constexpr double kRowMm = 0.4;
constexpr double kStepMm = 1.6;

// Rows 0.4 mm apart, stitched back and forth in 1.6 mm steps.
const plan::StitchPlan& designPlan() {
  static const std::shared_ptr<const plan::StitchPlan> plan = [] {
    std::vector<plan::PlanBlock> blocks;
    const Json& palette = design()["palette"];
    for (int c = 0; c < kColours; ++c) {
      plan::PlanBlock block{.id = "b" + std::to_string(c), .color = palette[static_cast<std::size_t>(c)]};
      for (int row = 0; row < kRowsPerBlock; ++row) {
        // Rows are numbered on through the colours, so blocks do not overlap: the first row of
        // colour 1 is row 86, at -150 + 86 × 0.56 = -101.84, and the last of all, row 515, is at
        // 138.4.
        const double y = -150 + (c * kRowsPerBlock + row) * kRowMm * 1.4;
        const bool back = row % 2 == 1;
        if (row > 0) {
          // The trim and the jump carry the position where the new row begins: 160 for a row sewn
          // back, -160 for one sewn forward. The first row of a block has neither, which gives 85
          // pairs a block.
          block.stitches.push_back({.x = back ? 160.0 : -160.0, .y = y, .cmd = plan::StitchCmd::kTrim});
          block.stitches.push_back({.x = back ? 160.0 : -160.0, .y = y, .cmd = plan::StitchCmd::kJump});
        }
        for (int k = 0; k < kStitchesPerRow; ++k) {
          const double x = -160 + k * kStepMm;
          // Mirroring x turns the direction round. Every second stitch is shifted by 0.2 mm, so
          // the rows are not perfectly straight.
          block.stitches.push_back({.x = back ? -x : x, .y = y + (k % 2) * kRowMm / 2, .cmd = plan::StitchCmd::kStitch});
        }
      }
      blocks.push_back(std::move(block));
    }
    return plan::blocksToPlan(blocks, 800);
  }();
  return *plan;
}

void BM_ExportMachineFile(benchmark::State& state) {
  const std::string_view format = machine::kMachineFormats[state.range(0)];
  state.SetLabel(std::string(format));
  // Fetched before the loop, so making the plan at the first call is not timed.
  const plan::StitchPlan& plan = designPlan();
  std::size_t size = 0;
  for (auto _ : state) {
    Result<machine::Bytes> file = machine::machineFileBytes(format, plan, "Export benchmark");
    // A writer that fails does not stop the run; it shows as 0 in the bytes counter.
    size = file.isError() ? 0 : file.value().size();
    benchmark::DoNotOptimize(file);
  }
  state.counters["bytes"] = static_cast<double>(size);
  state.counters["stitches"] = static_cast<double>(plan.stats.stitchCount);
}
// The range indexes kMachineFormats, so a format added there is measured only once the upper end
// is raised.
BENCHMARK(BM_ExportMachineFile)->DenseRange(0, 6)->Unit(benchmark::kMillisecond);

// The writer is a template argument, so both drawings are measured by the same loop.
template <std::string (*Write)(const model::ProjectView&)>
void BM_ExportDrawing(benchmark::State& state) {
  // Borrowed once outside the loop, so the timing covers the writer and not the reading of the
  // JSON record.
  const model::ProjectView project = model::ProjectView::borrow(design());
  state.counters["objects"] = static_cast<double>(project.objects.size());
  std::size_t size = 0;
  for (auto _ : state) {
    const std::string text = Write(project);
    size = text.size();
    benchmark::DoNotOptimize(text);
  }
  state.counters["bytes"] = static_cast<double>(size);
}
// The names are set by hand, because both benchmarks are instances of one template.
BENCHMARK_TEMPLATE(BM_ExportDrawing, vector::exportSvg)->Name("BM_ExportSvg")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_ExportDrawing, vector::exportDxf)->Name("BM_ExportDxf")->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tsr::bench

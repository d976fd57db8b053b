// The shared case table of the satin operations. The same file runs through
// the WebAssembly facade in the interface's tests (ui/engine/satin-parity.test.ts),
// so both builds must give byte-equal answers and the same error messages.
//
// Beside its answer a case may state what the answer means ("checks"), so a
// regenerated table cannot quietly bless a wrong result:
//   count          the answer (a list) or its runs have this many items
//   shiftOf        {case, x, y}: the runs of that case, every point moved by (x, y)
//   longestStepMm  no stitch of the runs is longer
//   cutInto        {pieces, maxShift}: every stitch of the input is cut into
//                  that many pieces, each cut off the even split by at most
//                  maxShift of the stitch, and not every cut on it
//   nearLine       {from, to, withinMm}: every needle point lies that near the segment
//   rayCut         the columns were made by a ray cut
//   insideMm       every needle point lies in the shape (the first argument)
//                  or at most this far outside it
//   covered        {depthMm, withinMm}: every point of a 0.25 mm grid lying
//                  at least depthMm inside the shape is at most withinMm from
//                  a stitch: the satin covers the shape, not only its edge
//   staggered      {minShare}: of two neighbouring split stitches, every cut
//                  of the second lies at least that share of the first
//                  stitch away from every cut of the first, measured along
//                  the first: the cuts do not make one line of needle holes
//   crossAngle     {medianDeg, p95Deg}: the stitches crossing the column of
//                  two rails (the shape's two lines) slant from the local
//                  cross-section (between the rails' nearest points to the
//                  stitch's middle) by at most these median and 95th
//                  percentile angles
//
// TSR_UPDATE_SATIN_CASES=1 rewrites the answers from this build (the checks
// still run).
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "geometry/path.h"
#include "geometry/path_json.h"
#include "geometry/segment_index.h"
#include "tests/case_table.h"

namespace tsr::wasm {
namespace {

using geometry::Point;
using geometry::Polyline;

const char kTable[] = "satin_cases.json";

Polyline pointsOf(const Json& flat) {
  Polyline out;
  for (std::size_t i = 0; i + 1 < flat.size(); i += 2) out.push_back({flat[i].get<double>(), flat[i + 1].get<double>()});
  return out;
}

std::vector<Polyline> runsOf(const Json& answer) {
  std::vector<Polyline> out;
  for (const Json& run : answer["runs"]) out.push_back(pointsOf(run));
  return out;
}

Point pointOf(const Json& p) { return {p["x"].get<double>(), p["y"].get<double>()}; }

void checkCutInto(const Json& c, const Json& answer) {
  const Json& cut = c["checks"]["cutInto"];
  const int pieces = cut["pieces"].get<int>();
  const double maxShift = cut["maxShift"].get<double>();
  const Polyline input = pointsOf(c["args"][0][0]);
  const std::vector<Polyline> runs = runsOf(answer);
  ASSERT_EQ(runs.size(), 1u);
  ASSERT_EQ(runs[0].size(), (input.size() - 1) * pieces + 1);
  bool shifted = false;
  for (std::size_t s = 0; s + 1 < input.size(); ++s) {
    const double length = distance(input[s], input[s + 1]);
    for (int k = 1; k < pieces; ++k) {
      const Point at = runs[0][s * pieces + k];
      EXPECT_LT(geometry::pointSegmentDistance(at, input[s], input[s + 1]), 1e-9);
      const double share = distance(input[s], at) / length;
      EXPECT_LE(std::abs(share - static_cast<double>(k) / pieces), maxShift + 1e-12) << "stitch " << s;
      shifted = shifted || std::abs(share - static_cast<double>(k) / pieces) > 1e-9;
    }
  }
  EXPECT_TRUE(shifted) << "the cuts of neighbouring stitches would line up";
}

// The rings of the case's shape, flattened finely.
std::vector<Polyline> shapeRings(const Json& c) {
  const Result<geometry::Path> path = geometry::pathFromJson(c["args"][0]);
  EXPECT_FALSE(path.isError());
  std::vector<Polyline> rings;
  if (path.isError()) return rings;
  for (const geometry::FlatPolyline& flat : geometry::flattenPath(path.value(), 0.01)) rings.push_back(flat.points);
  return rings;
}

void checkInside(const Json& c, const Json& answer) {
  const geometry::SegmentIndex shape(shapeRings(c));
  const double tolerance = c["checks"]["insideMm"].get<double>();
  int outside = 0;
  for (const Polyline& run : runsOf(answer)) {
    for (Point p : run) outside += !shape.contains(p) && shape.distance(p) > tolerance;
  }
  EXPECT_EQ(outside, 0) << "needle points outside the shape";
}

void checkCovered(const Json& c, const Json& answer) {
  const std::vector<Polyline> rings = shapeRings(c);
  const geometry::SegmentIndex shape(rings);
  const double depth = c["checks"]["covered"]["depthMm"].get<double>();
  const double within = c["checks"]["covered"]["withinMm"].get<double>();
  std::vector<std::pair<Point, Point>> stitches;
  for (const Polyline& run : runsOf(answer)) {
    for (std::size_t k = 1; k < run.size(); ++k) stitches.push_back({run[k - 1], run[k]});
  }
  geometry::Box box;
  for (const Polyline& ring : rings) {
    for (Point p : ring) geometry::extendBox(box, p);
  }
  constexpr double kStep = 0.25;
  int bare = 0;
  for (double y = box.minY; y <= box.maxY; y += kStep) {
    for (double x = box.minX; x <= box.maxX; x += kStep) {
      const Point p{x, y};
      if (!shape.contains(p) || shape.distance(p) < depth) continue;
      bare += std::none_of(stitches.begin(), stitches.end(), [&](const auto& s) {
        return geometry::pointSegmentDistance(p, s.first, s.second) <= within;
      });
    }
  }
  EXPECT_EQ(bare, 0) << "grid points of the shape left bare";
}

// A stitch cut into pieces along one straight line: its ends and its cuts.
struct SplitStitch {
  Point from;
  Point to;
  std::vector<Point> cuts;
};

bool straightOn(Point a, Point b, Point c) {
  const Point u = geometry::subtract(b, a);
  const Point v = geometry::subtract(c, b);
  const double lengths = std::hypot(u.x, u.y) * std::hypot(v.x, v.y);
  return lengths > 0 && geometry::dot(u, v) > 0 && std::abs(u.x * v.y - u.y * v.x) <= 1e-6 * lengths;
}

std::vector<SplitStitch> splitStitches(const Polyline& run) {
  std::vector<SplitStitch> out;
  std::size_t start = 0;
  for (std::size_t k = 1; k < run.size(); ++k) {
    if (k + 1 < run.size() && straightOn(run[k - 1], run[k], run[k + 1])) continue;
    if (k - start >= 2) out.push_back({run[start], run[k], Polyline(run.begin() + start + 1, run.begin() + k)});
    start = k;
  }
  return out;
}

double shareAlong(const SplitStitch& stitch, Point p) {
  const Point u = geometry::subtract(stitch.to, stitch.from);
  return geometry::dot(geometry::subtract(p, stitch.from), u) / geometry::dot(u, u);
}

void checkStaggered(const Json& c, const Json& answer) {
  const double minShare = c["checks"]["staggered"]["minShare"].get<double>();
  int splits = 0;
  for (const Polyline& run : runsOf(answer)) {
    const std::vector<SplitStitch> stitches = splitStitches(run);
    splits += static_cast<int>(stitches.size());
    for (std::size_t s = 1; s < stitches.size(); ++s) {
      double nearest = INFINITY;
      for (Point cut : stitches[s].cuts) {
        for (Point before : stitches[s - 1].cuts) {
          nearest = std::min(nearest, std::abs(shareAlong(stitches[s - 1], cut) - shareAlong(stitches[s - 1], before)));
        }
      }
      EXPECT_GE(nearest, minShare) << "the cuts of split stitches " << s - 1 << " and " << s << " line up";
    }
  }
  EXPECT_GE(splits, 2) << "no neighbouring split stitches to compare";
}

Point nearestOn(const Polyline& line, Point p) {
  Point best = line.front();
  for (std::size_t k = 1; k < line.size(); ++k) {
    const Point u = geometry::subtract(line[k], line[k - 1]);
    const double uu = geometry::dot(u, u);
    const double t = uu > 0 ? std::clamp(geometry::dot(geometry::subtract(p, line[k - 1]), u) / uu, 0.0, 1.0) : 0;
    const Point q = geometry::lerp(line[k - 1], line[k], t);
    if (distance(p, q) < distance(p, best)) best = q;
  }
  return best;
}

// The share-th of the sorted values, nearest rank.
double percentile(std::vector<double> values, double share) {
  std::sort(values.begin(), values.end());
  const auto rank = static_cast<std::size_t>(std::ceil(share * static_cast<double>(values.size())));
  return values[std::clamp<std::size_t>(rank, 1, values.size()) - 1];
}

void checkCrossAngle(const Json& c, const Json& answer) {
  const std::vector<Polyline> rails = shapeRings(c);
  ASSERT_EQ(rails.size(), 2u);
  std::vector<double> angles;
  for (const Polyline& run : runsOf(answer)) {
    for (std::size_t k = 1; k < run.size(); ++k) {
      const Point stitch = geometry::subtract(run[k], run[k - 1]);
      const Point middle = geometry::lerp(run[k - 1], run[k], 0.5);
      const Point across = geometry::subtract(nearestOn(rails[1], middle), nearestOn(rails[0], middle));
      const double length = std::hypot(stitch.x, stitch.y), width = std::hypot(across.x, across.y);
      if (!(length >= width / 2) || !(width > 0)) continue;
      const double cosine = std::min(1.0, std::abs(geometry::dot(stitch, across)) / (length * width));
      angles.push_back(std::acos(cosine) * 180 / M_PI);
    }
  }
  ASSERT_FALSE(angles.empty()) << "no stitch crosses the column";
  EXPECT_LE(percentile(angles, 0.5), c["checks"]["crossAngle"]["medianDeg"].get<double>());
  EXPECT_LE(percentile(angles, 0.95), c["checks"]["crossAngle"]["p95Deg"].get<double>());
}

void checkMeaning(const Json& c, const Json& answer, const std::map<std::string, Json>& answers) {
  if (!c.contains("checks")) return;
  const Json& checks = c["checks"];
  if (checks.contains("count")) {
    const Json& items = answer.is_object() ? answer["runs"] : answer;
    EXPECT_EQ(items.size(), checks["count"].get<std::size_t>());
  }
  if (checks.contains("shiftOf")) {
    const Json& shift = checks["shiftOf"];
    auto other = answers.find(shift["case"].get<std::string>());
    ASSERT_NE(other, answers.end()) << "the case it is a shift of must come first";
    const std::vector<Polyline> origin = runsOf(other->second), moved = runsOf(answer);
    ASSERT_EQ(moved.size(), origin.size());
    ASSERT_FALSE(moved.empty());
    for (std::size_t r = 0; r < moved.size(); ++r) {
      ASSERT_EQ(moved[r].size(), origin[r].size());
      for (std::size_t k = 0; k < moved[r].size(); ++k) {
        EXPECT_EQ(moved[r][k].x, origin[r][k].x + shift["x"].get<double>());
        EXPECT_EQ(moved[r][k].y, origin[r][k].y + shift["y"].get<double>());
      }
    }
  }
  if (checks.contains("longestStepMm")) {
    for (const Polyline& run : runsOf(answer)) {
      for (std::size_t k = 1; k < run.size(); ++k) {
        EXPECT_LE(distance(run[k - 1], run[k]), checks["longestStepMm"].get<double>() + 1e-9);
      }
    }
  }
  if (checks.contains("cutInto")) checkCutInto(c, answer);
  if (checks.contains("nearLine")) {
    const Json& line = checks["nearLine"];
    for (const Polyline& run : runsOf(answer)) {
      for (Point p : run) {
        EXPECT_LE(geometry::pointSegmentDistance(p, pointOf(line["from"]), pointOf(line["to"])),
                  line["withinMm"].get<double>());
      }
    }
  }
  if (checks.contains("insideMm")) checkInside(c, answer);
  if (checks.contains("covered")) checkCovered(c, answer);
  if (checks.contains("staggered")) checkStaggered(c, answer);
  if (checks.contains("crossAngle")) checkCrossAngle(c, answer);
  if (checks.value("rayCut", false)) {
    for (const Json& column : answer) EXPECT_TRUE(column["rayCut"].get<bool>());
  }
}

TEST(SatinCases, EveryCaseGivesItsAnswerAndMeansWhatItSays) {
  Json table = testing::readCaseTable(kTable);
  ASSERT_GT(table["cases"].size(), 10u);
  const bool update = std::getenv("TSR_UPDATE_SATIN_CASES") != nullptr;
  std::map<std::string, Json> answers;
  for (Json& c : table["cases"]) {
    const std::string name = c["name"].get<std::string>();
    SCOPED_TRACE(name);
    const Result<Json> result = testing::runOperation(c["fn"].get<std::string>(), c["args"]);
    if (update) {
      c.erase("expect");
      c.erase("error");
      if (result.isError()) {
        c["error"] = result.error().message;
      } else {
        // Through the interface's number form, so whole numbers stay whole.
        c["expect"] = Json::parse(toJsonText(result.value()));
      }
    } else {
      testing::expectCaseAnswer(c, result);
    }
    if (result.isError()) continue;
    checkMeaning(c, result.value(), answers);
    answers[name] = result.value();
  }
  if (update) std::ofstream(std::string(TSR_CORE_TEST_DATA) + "/" + kTable) << testing::caseTableText(table);
}

}  // namespace
}  // namespace tsr::wasm

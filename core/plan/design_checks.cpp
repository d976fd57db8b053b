/*
 * Examines a design and its stitch plan for sewing problems and returns them as a list of
 * messages, each with an object, a severity, a text key and a place. Every object of the project
 * gets one CheckedObject holding its runs and a flat list of stitch points. That list comes from
 * the object's own runs, or from the plan when position compensation has moved the stitches. The
 * checks then read these records and append to one shared list, so their call order is the order
 * of the messages. The objects stay in project order, which the overlap, gradient and applique
 * checks take as sewing order.
 */
#include "plan/design_checks.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <unordered_set>

#include "common/js_math.h"
#include "common/js_number.h"
#include "common/js_round.h"
#include "geometry/path.h"
#include "geometry/ring.h"
#include "model/ith_expansion.h"
#include "plan/compile.h"
#include "plan/internal/design_check_support.h"

namespace tsr::plan {

using geometry::Box;
using geometry::Point;
using geometry::Polyline;
using internal::CheckedObject;
using internal::toFixedText;
using model::StitchMode;

namespace {

constexpr double kDenseSpacingMm = 0.15;
constexpr double kHoopToleranceMm = 0.05;
constexpr double kOverlapCellMm = 0.15;
constexpr double kOverlapShare = 0.5;
constexpr std::size_t kOverlapMinStitches = 40;
constexpr double kBadAngleShare = 0.25;
constexpr double kBadAngleMinSegmentMm = 1;
constexpr int kGradientMinRows = 15;
constexpr double kLongManualMm = 12;

using Params = std::vector<std::pair<std::string, std::string>>;

// Objects with mode none keep their place in the object list but have no runs, so checks that look
// at stitches must skip them by this test.
bool isChecked(const model::ObjectView& object) { return object.mode() != StitchMode::kNone; }

bool takesPart(const model::ObjectView& object) {
  return object.visible() && isChecked(object) && !object.flags().registration;
}

// An empty box has no usable bounds, so the origin stands in for its centre.
Point boxCentre(const Box& box) {
  if (geometry::isEmptyBox(box)) return {0, 0};
  return {(box.minX + box.maxX) / 2, (box.minY + box.maxY) / 2};
}

// The mean of the stitches and not the middle of their box, so the place leans towards where most
// of the sewing is. Without stitches the middle of the object's path is used, which also avoids
// dividing by zero.
Point checkLocation(const CheckedObject& object) {
  if (object.stitches.empty()) return boxCentre(geometry::pathBox(object.view->path()));
  double sx = 0, sy = 0;
  for (const Point& p : object.stitches) sx += p.x, sy += p.y;
  const double n = static_cast<double>(object.stitches.size());
  return {sx / n, sy / n};
}

// Subpaths without anchors are passed over; a path with no anchor at all yields the origin.
Point firstAnchor(const model::ObjectView& object) {
  for (const geometry::Subpath& subpath : object.path()->subpaths) {
    if (!subpath.anchors.empty()) return subpath.anchors.front().p;
  }
  return {0, 0};
}

CheckMessage finding(const CheckedObject& object, CheckSeverity severity, std::string key, Params params,
                     Point at) {
  return {object.view->id(), severity, std::move(key), std::move(params), at};
}

// Gives the spacing that the density check judges, or nothing for objects it does not apply to.
// Satin over foam falls through to the end and is exempt, however close its spacing is.
std::optional<double> denseSpacing(const model::ObjectView& object) {
  const model::StitchParams& params = object.params();
  if (const auto* fill = params.as<model::FillParams>()) return fill->spacingMm;
  if (const auto* satin = params.as<model::SatinParams>()) {
    if (!satin->profile.foam) return satin->spacingMm;
  }
  if (const auto* applique = params.as<model::AppliqueParams>()) return applique->coverSpacingMm;
  return std::nullopt;
}

Box pointsBox(const Polyline& points) {
  // Relies on a default Box being empty with inverted bounds, so that the first point sets all
  // four sides and no points leave it empty.
  Box box;
  for (const Point& p : points) {
    box.minX = std::min(box.minX, p.x), box.minY = std::min(box.minY, p.y);
    box.maxX = std::max(box.maxX, p.x), box.maxY = std::max(box.maxY, p.y);
  }
  return box;
}

// Squared distance from the point to a hoop centred on the origin, and 0 inside it. With half
// sizes of 50 the point 53,54 gives 9 + 16 = 25. An infinite half size makes both differences
// negative infinity, so that axis adds 0.
double squaredExcess(Point p, double halfW, double halfH) {
  const double dx = std::max({0.0, p.x - halfW, -halfW - p.x});
  const double dy = std::max({0.0, p.y - halfH, -halfH - p.y});
  return dx * dx + dy * dy;
}

std::optional<CheckMessage> outsideHoop(const CheckedObject& object, double halfW, double halfH) {
  // An object without stitches is judged by its path, so it can still be reported as lying
  // outside.
  const Box box = object.stitches.empty() ? geometry::pathBox(object.view->path()) : pointsBox(object.stitches);
  if (geometry::isEmptyBox(box)) return std::nullopt;
  const double t = kHoopToleranceMm;
  // A side counts as crossed only beyond the tolerance: with a half width of 50, x = 50.04 passes
  // and 50.06 is reported.
  if (!(box.minX < -halfW - t || box.maxX > halfW + t || box.minY < -halfH - t || box.maxY > halfH + t)) {
    return std::nullopt;
  }
  Point at = checkLocation(object);
  // Starting at -1 lets the first stitch replace the fallback place even with an excess of 0. The
  // >= gives the place to the last of several equally distant stitches.
  double worst = -1;
  for (const Point& p : object.stitches) {
    const double excess = squaredExcess(p, halfW, halfH);
    if (excess >= worst) worst = excess, at = p;
  }
  return finding(object, CheckSeverity::kError, "check.outsideHoop", {{"name", object.view->name()}}, at);
}

// Rounds the point to a 0.15 mm grid and packs both cell numbers into one key, x in the upper half
// and y in the lower. The mask is needed for negative y: without it the sign bits of -1 would
// spill over the x half and mix up cells. Points at x = 0.30 and 0.36 both fall in cell 2.
std::int64_t overlapCell(Point p) {
  const auto cx = static_cast<std::int64_t>(jsRound(p.x / kOverlapCellMm));
  const auto cy = static_cast<std::int64_t>(jsRound(p.y / kOverlapCellMm));
  return (cx << 32) ^ (cy & 0xffffffff);
}

// Dense spacing, the hoop, empty objects and stitching over an earlier one.
void appendObjectChecks(const std::vector<CheckedObject>& objects, double halfW, double halfH,
                        std::vector<CheckMessage>& out) {
  // Holds the grid cells of the objects already visited, so an object is compared only with what
  // comes before it.
  std::unordered_set<std::int64_t> used;
  for (const CheckedObject& object : objects) {
    if (!isChecked(*object.view)) continue;
    const std::string& name = object.view->name();
    if (auto s = denseSpacing(*object.view); s && *s < kDenseSpacingMm) {
      out.push_back(finding(object, CheckSeverity::kWarn, "check.dense", {{"name", name}, {"mm", toFixedText(*s, 2)}},
                            checkLocation(object)));
    }
    if (auto outside = outsideHoop(object, halfW, halfH)) out.push_back(std::move(*outside));
    if (object.stitches.empty()) {
      out.push_back(finding(object, CheckSeverity::kWarn, "check.empty", {{"name", name}}, checkLocation(object)));
      // Nothing is left to compare, and the share below would divide by zero.
      continue;
    }
    std::size_t over = 0;
    std::vector<std::int64_t> cells;
    cells.reserve(object.stitches.size());
    for (const Point& p : object.stitches) {
      cells.push_back(overlapCell(p));
      if (used.contains(cells.back())) ++over;
    }
    const double share = static_cast<double>(over) / static_cast<double>(object.stitches.size());
    // Both conditions must hold. With 40 stitches, 20 on used cells are a share of 0.5 and are
    // reported; an object of 39 stitches is not, even if all of them lie on earlier ones.
    if (object.stitches.size() >= kOverlapMinStitches && share >= kOverlapShare) {
      out.push_back(finding(object, CheckSeverity::kWarn, "check.overlap",
                            {{"name", name}, {"pct", formatNumber(jsRound(share * 100))}}, checkLocation(object)));
    }
    // Added only after the count, so stitches that return to the object's own cells do not count
    // as overlap.
    used.insert(cells.begin(), cells.end());
  }
}

// Passes on what the planner noted while compiling. A notice that names no object, or one that is
// not in the list, is dropped because a message needs an object to point at.
void appendNoticeChecks(const StitchPlan& plan, const std::vector<CheckedObject>& objects,
                        std::vector<CheckMessage>& out) {
  for (const PlanNotice& notice : plan.notices) {
    if (notice.objectId.empty()) continue;
    auto it = std::find_if(objects.begin(), objects.end(),
                           [&](const CheckedObject& o) { return o.view->id() == notice.objectId; });
    if (it == objects.end()) continue;
    out.push_back(finding(*it, CheckSeverity::kWarn, notice.messageKey, {}, firstAnchor(*it->view)));
  }
}

// Folds an angle into 0 up to but not including 180, since a stitch and its reverse have the same
// direction. fmod keeps the sign of its argument, hence the added 180: -30 becomes 150.
double modulo180(double deg) { return std::fmod(std::fmod(deg, 180) + 180, 180); }

// A range whose start is above its end wraps through 0: from 170 to 10 accepts 175 and 5 but not
// 90.
bool angleInRange(double angle, double from, double to) {
  return from <= to ? angle >= from && angle <= to : angle >= from || angle <= to;
}

// Weighs segments by length, so a few long stitches count as much as many short ones. The message
// is placed in the middle of the longest segment within the range.
std::optional<CheckMessage> badAngle(const CheckedObject& object, const BadAngleSetting& setting) {
  const double from = modulo180(setting.fromDeg), to = modulo180(setting.toDeg);
  double total = 0, inRange = 0, longest = -1;
  Point at{};
  for (const Polyline& run : object.runs) {
    for (std::size_t i = 1; i < run.size(); ++i) {
      const double dx = run[i].x - run[i - 1].x, dy = run[i].y - run[i - 1].y;
      const double length = std::sqrt(dx * dx + dy * dy);
      // Segments under 1 mm count neither in the total nor in the range. Written as a negation,
      // the test also drops a length that is not a number.
      if (!(length >= kBadAngleMinSegmentMm)) continue;
      total += length;
      // The minus flips the y axis, so a segment with dx = 1 and dy = -1 counts as 45 degrees.
      if (!angleInRange(modulo180(-jsAtan2(dy, dx) * 180 / std::numbers::pi), from, to)) continue;
      inRange += length;
      if (length > longest) longest = length, at = {(run[i].x + run[i - 1].x) / 2, (run[i].y + run[i - 1].y) / 2};
    }
  }
  // Testing the total first avoids 0 / 0 when no segment was long enough. With 100 mm in total, 25
  // mm in the range are enough for a message.
  if (total <= 0 || inRange / total < kBadAngleShare) return std::nullopt;
  return finding(object, CheckSeverity::kWarn, "check.badAngle",
                 {{"name", object.view->name()},
                  {"pct", formatNumber(jsRound(inRange / total * 100))},
                  {"from", formatNumber(jsRound(setting.fromDeg))},
                  {"to", formatNumber(jsRound(setting.toDeg))}},
                 at);
}

// Looks at distances inside a run only; the gap from one run to the next is not a stitch. A
// longest stitch of exactly 12 mm gives no message.
std::optional<CheckMessage> longManual(const CheckedObject& object) {
  double longest = 0;
  Point at{};
  for (const Polyline& run : object.runs) {
    for (std::size_t i = 1; i < run.size(); ++i) {
      const double dx = run[i].x - run[i - 1].x, dy = run[i].y - run[i - 1].y;
      const double length = std::sqrt(dx * dx + dy * dy);
      if (length > longest) longest = length, at = {(run[i].x + run[i - 1].x) / 2, (run[i].y + run[i - 1].y) / 2};
    }
  }
  if (!(longest > kLongManualMm)) return std::nullopt;
  return finding(object, CheckSeverity::kWarn, "check.longManual",
                 {{"name", object.view->name()}, {"mm", toFixedText(longest, 1)}}, at);
}

// The pointer reaches into the object's parameters and is valid only as long as the object view.
const model::GradientSpec* gradientOf(const model::ObjectView& object) {
  const auto* fill = object.params().as<model::FillParams>();
  return fill && fill->gradient ? &*fill->gradient : nullptr;
}

// Estimates the number of rows by measuring the outline across them. The vector (sin, cos) of the
// angle stands at right angles to the rows; at angle 0 it is (0, 1), so the height counts, and 5
// mm at a spacing of 0.5 give 10 rows. The object must be a fill, which callers ensure by calling
// gradientOf first.
int gradientRows(const model::ObjectView& object) {
  const auto& fill = *object.params().as<model::FillParams>();
  const double theta = fill.angleDeg * std::numbers::pi / 180;
  const double ux = jsSin(theta), uy = jsCos(theta);
  double lo = INFINITY, hi = -INFINITY;
  for (const Polyline& line : *geometry::pathPolylines(object.path())) {
    for (const Point& p : line) lo = std::min(lo, p.x * ux + p.y * uy), hi = std::max(hi, p.x * ux + p.y * uy);
  }
  // With no points lo and hi keep their infinite start values, and the count is 0.
  if (!(hi >= lo)) return 0;
  // The floor of 0.01 mm keeps a spacing of zero from dividing by zero.
  return static_cast<int>(std::floor((hi - lo) / std::max(0.01, fill.spacingMm)));
}

void appendGradientChecks(const std::vector<CheckedObject>& objects, std::vector<CheckMessage>& out) {
  for (const CheckedObject& object : objects) {
    const model::GradientSpec* gradient = gradientOf(*object.view);
    // The second colour is skipped so that a gradient split into two objects is not reported twice
    // for the same size.
    if (!gradient || gradient->part == 2) continue;
    const int rows = gradientRows(*object.view);
    // A count of 0 means less than one row or no outline at all, and gives no message here.
    if (rows > 0 && rows < kGradientMinRows) {
      out.push_back(finding(object, CheckSeverity::kWarn, "check.gradientTooSmall",
                            {{"name", object.view->name()}, {"rows", formatNumber(rows)}}, checkLocation(object)));
    }
  }
  // A second colour stitched first lies under the first colour's overlap.
  for (std::size_t i = 0; i < objects.size(); ++i) {
    const model::ObjectView& object = *objects[i].view;
    const model::GradientSpec* gradient = gradientOf(object);
    // The two colours of a gradient find each other by their shared genId; an empty one would
    // match unrelated objects.
    if (!gradient || gradient->part != 2 || object.genId().empty()) continue;
    // Searching only later objects is the order test itself: a first colour found after this one
    // is sewn on top of it. One partner is enough, so the search ends there.
    for (std::size_t j = i + 1; j < objects.size(); ++j) {
      const model::GradientSpec* other = gradientOf(*objects[j].view);
      if (other && other->part != 2 && objects[j].view->genId() == object.genId()) {
        out.push_back(finding(objects[i], CheckSeverity::kWarn, "check.gradientOrder", {{"name", object.name()}},
                              checkLocation(objects[i])));
        break;
      }
    }
  }
}

// Warns when something was sewn where an applique's fabric will later be laid. An earlier object
// counts when the centre of its path box lies inside the applique outline; other appliques, hidden
// objects and registration marks do not count.
void appendAppliqueOrderChecks(const std::vector<CheckedObject>& objects, std::vector<CheckMessage>& out) {
  for (std::size_t i = 0; i < objects.size(); ++i) {
    const model::ObjectView& applique = *objects[i].view;
    if (applique.mode() != StitchMode::kApplique || !takesPart(applique)) continue;
    const auto outline = geometry::pathPolylines(applique.path());
    const bool underIt = std::any_of(objects.begin(), objects.begin() + static_cast<std::ptrdiff_t>(i),
                                     [&](const CheckedObject& earlier) {
                                       const model::ObjectView& e = *earlier.view;
                                       return takesPart(e) && e.mode() != StitchMode::kApplique &&
                                              geometry::pointInRings(boxCentre(geometry::pathBox(e.path())),
                                                                     *outline);
                                     });
    if (underIt) {
      out.push_back(finding(objects[i], CheckSeverity::kWarn, "check.appliqueOrder", {{"name", applique.name()}},
                            checkLocation(objects[i])));
    }
  }
}

// Stops at the first visible object that is not available and hands back its error. The project
// index is filled in only if the error does not already carry one, so a more exact index is kept.
Result<void> refuseUnavailableIth(const model::ProjectView& project) {
  for (std::size_t i = 0; i < project.objects.size(); ++i) {
    const model::ObjectView& object = *project.objects[i];
    if (!object.visible()) continue;
    if (Result<void> refused = model::ithAvailability(object.raw()); refused.isError()) {
      Error error = refused.releaseError();
      if (!error.objectIndex) error.objectIndex = static_cast<int>(i);
      return error;
    }
  }
  return {};
}

bool compensationEnabled(const model::ProjectView& project) {
  const Json* record = project.member("positionCompensation");
  if (!record || !record->is_object()) return false;
  // Only a JSON true switches compensation on; a missing record, a number or a string leaves it
  // off.
  auto enabled = record->find("enabled");
  return enabled != record->end() && *enabled == true;
}

// With compensation on, an object's stitches are where the compensated plan
// put them, which a solo compile cannot know.
void takeStitchesFromPlan(const std::shared_ptr<const StitchPlan>& plan, std::vector<CheckedObject>& objects) {
  // Each range belongs to one object, so the search stops at the first visible object with that
  // id. An object with several ranges collects the stitches of all of them in sewing order.
  for (const OwnerRange& range : ownerRanges(plan)) {
    for (CheckedObject& object : objects) {
      if (object.view->id() != range.objectId || !object.view->visible()) continue;
      for (int k = range.start; k < range.end; ++k) {
        const StitchCommand& c = plan->stitches[static_cast<std::size_t>(k)];
        // Jumps, trims and stops in the range are left out, because the checks deal with needle
        // positions only.
        if (c.cmd == StitchCmd::kStitch) object.stitches.push_back({c.x, c.y});
      }
      break;
    }
  }
}

// Keeps one entry per project object, in the same order, even for those without runs. The entries
// point at the project's views, so the project must outlive them. The first object whose runs
// cannot be made ends the whole analysis with its error.
Result<std::vector<CheckedObject>> checkedObjects(const model::ProjectView& project, const SettingsSnapshot& settings) {
  std::vector<CheckedObject> objects;
  objects.reserve(project.objects.size());
  for (const model::ObjectViewRef& view : project.objects) {
    CheckedObject object{.view = view.get()};
    if (isChecked(*view)) object.runs = TSR_TRY(objectStitchRuns(view->raw(), settings));
    objects.push_back(std::move(object));
  }
  return objects;
}

// Half the hoop size, since the hoop is centred on the origin: a width of 100 gives limits of -50
// and 50. A missing or non-numeric size gives infinity, and the hoop check then finds nothing on
// that axis.
double hoopHalf(const model::ProjectView& project, const char* key) {
  const Json* hoop = project.member("hoop");
  if (!hoop || !hoop->is_object()) return INFINITY;
  auto it = hoop->find(key);
  return it != hoop->end() && it->is_number() ? it->get<double>() / 2 : INFINITY;
}

}  // namespace

Result<std::vector<CheckMessage>> analyzeDesign(const model::ProjectView& project, const DesignCheckInput& input,
                                                const SettingsSnapshot& settings) {
  // Comes before compiling, so an unavailable object is reported as such and not through a later
  // failure in the plan.
  TSR_TRY(refuseUnavailableIth(project));
  std::shared_ptr<const StitchPlan> plan = input.plan;
  // Compiles only when the caller brings no plan. A plan that is handed in must belong to this
  // project and these settings, since its notices and owner ranges are matched to the objects by
  // id.
  if (!plan) plan = TSR_TRY(compileProjectPlan(project, CompileOptions{.tieStitches = true}, settings));
  std::vector<CheckedObject> objects = TSR_TRY(checkedObjects(project, settings));
  if (compensationEnabled(project)) {
    takeStitchesFromPlan(plan, objects);
  } else {
    for (CheckedObject& object : objects) {
      // Joins the runs end to end. Checks that measure the length of single stitches therefore
      // read the runs, where no false segment spans the gap between two of them.
      for (const Polyline& run : object.runs) object.stitches.insert(object.stitches.end(), run.begin(), run.end());
    }
  }

  std::vector<CheckMessage> out;
  internal::appendSymmetryOverlapChecks(objects, out);
  appendObjectChecks(objects, hoopHalf(project, "widthMm"), hoopHalf(project, "heightMm"), out);
  appendNoticeChecks(*plan, objects, out);
  internal::appendThreadPileChecks(*plan, internal::visibleOwnerPerCommand(*plan, ownerRanges(plan), objects), objects,
                                   out);
  if (!objects.empty()) internal::appendMicroSeriesChecks(*plan, objects, out);
  // This check is optional and runs only with an enabled setting. Running stitch is left out of
  // it.
  if (input.badAngle && input.badAngle->enabled) {
    for (const CheckedObject& object : objects) {
      if (!isChecked(*object.view) || object.view->mode() == StitchMode::kRunning) continue;
      if (auto message = badAngle(object, *input.badAngle)) out.push_back(std::move(*message));
    }
  }
  for (const CheckedObject& object : objects) {
    const auto* manual = object.view->params().as<model::ManualParams>();
    // With splitLong set the object is skipped, whatever the length of its stitches.
    if (!manual || manual->splitLong) continue;
    if (auto message = longManual(object)) out.push_back(std::move(*message));
  }
  appendGradientChecks(objects, out);
  appendAppliqueOrderChecks(objects, out);
  return out;
}

// messageParams is left out when there are none, so readers must treat it as optional. The values
// in it are strings, numbers included.
Json checkMessageToJson(const CheckMessage& message) {
  Json out = Json::object();
  out["objectId"] = message.objectId;
  out["severity"] = message.severity == CheckSeverity::kError ? "error" : "warn";
  out["messageKey"] = message.messageKey;
  if (!message.messageParams.empty()) {
    Json params = Json::object();
    for (const auto& [name, value] : message.messageParams) params[name] = value;
    out["messageParams"] = std::move(params);
  }
  out["at"] = Json{{"x", message.at.x}, {"y", message.at.y}};
  return out;
}

// Returns nothing only if the input is not an object. A missing field or one of the wrong type
// keeps its default, so a partial record still gives a usable setting.
std::optional<BadAngleSetting> badAngleSettingFromJson(const Json& raw) {
  if (!raw.is_object()) return std::nullopt;
  BadAngleSetting setting;
  if (auto it = raw.find("enabled"); it != raw.end() && it->is_boolean()) setting.enabled = it->get<bool>();
  if (auto it = raw.find("fromDeg"); it != raw.end() && it->is_number()) setting.fromDeg = it->get<double>();
  if (auto it = raw.find("toDeg"); it != raw.end() && it->is_number()) setting.toDeg = it->get<double>();
  // An infinite or NaN limit cannot be folded into a range, so the check is switched off instead
  // of failing.
  if (!std::isfinite(setting.fromDeg) || !std::isfinite(setting.toDeg)) setting.enabled = false;
  return setting;
}

}  // namespace tsr::plan

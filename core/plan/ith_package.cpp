/*
 * Expands a project, checks it against the in-the-hoop rules with geometry built, counts its
 * prepared parts, and compiles the one shared view once per part and once more for the assembly.
 * Each compiled plan is measured against the hoop, then plan and project are shifted by the same
 * offset so that they stay aligned around the origin. The first failure ends the whole package, so
 * a caller gets the complete list of frames or an error. The JSON writer at the end serves one
 * finished frame.
 */
#include "plan/ith_package.h"

#include <algorithm>
#include <map>

#include "common/calculation_error.h"
#include "ith/ith_defaults.h"
#include "model/edit_transforms.h"
#include "model/ith_expansion.h"
#include "model/project_view.h"
#include "plan/compile.h"
#include "plan/ith_workflow.h"

namespace tsr::plan {

namespace {

struct Hoop {
  double width = 0;
  double height = 0;
};

Hoop hoopOf(const model::ProjectView& project) {
  const Json* hoop = project.member("hoop");
  // Without a hoop record both sides are 0, so a frame more than 0.05 mm wide or high then fails
  // as too large.
  if (!hoop || !hoop->is_object()) return {};
  return {hoop->value("widthMm", 0.0), hoop->value("heightMm", 0.0)};
}

// Every object moved by (dx, dy) with what rides on it, its in-the-hoop
// split line, zip and attachments included.
Result<Json> movedProject(const Json& project, double dx, double dy) {
  Json out = project;
  if (!out.contains("objects") || !out["objects"].is_array()) return out;
  const model::EditMap move{.kind = model::EditMapKind::kTranslate, .dx = dx, .dy = dy};
  const geometry::Affine affine = model::editMapAffine(move);
  for (Json& object : out["objects"]) {
    // `object` must still be unmoved here: remapIthObject takes the record before and after the
    // move, with the same affine.
    const Json moved = TSR_TRY(model::mapObjectForEdit(object, move));
    object = ith::remapIthObject(object, moved, affine);
  }
  return out;
}

std::shared_ptr<const StitchPlan> movedPlan(const std::shared_ptr<const StitchPlan>& plan, double dx, double dy) {
  // The compiled plan is const and shared, so the move works on a copy.
  StitchPlan out = *plan;
  for (StitchCommand& c : out.stitches) {
    c.x += dx;
    c.y += dy;
  }
  // The bounds move with the stitches; a pure shift leaves the other statistics as they were.
  out.stats.minX += dx;
  out.stats.maxX += dx;
  out.stats.minY += dy;
  out.stats.maxY += dy;
  auto shared = std::make_shared<const StitchPlan>(std::move(out));
  // The new plan is given the old plan's owner ranges explicitly. The shift keeps the number and
  // order of the commands, so they carry over unchanged.
  attachOwnerRanges(shared, ownerRanges(plan));
  return shared;
}

// The parts that the assembly needs, in project order, then the assembly.
Result<std::vector<std::optional<std::string>>> frameRoots(const model::ProjectView& view,
                                                           const std::map<std::string, int>& counts) {
  std::vector<std::optional<std::string>> roots;
  for (const model::ObjectViewRef& object : view.objects) {
    // Walking the objects rather than the map gives project order instead of the map's order by
    // id.
    if (counts.contains(object->id())) roots.emplace_back(object->id());
  }
  roots.emplace_back(std::nullopt);
  // The assembly counts towards the limit: 127 parts and the assembly pass, 128 parts fail.
  if (roots.size() > kMaxIthFrames) return ithError("package");
  return roots;
}

// `view` is the project's: its parsed paths (and what is kept per path)
// serve every frame.
Result<std::optional<IthFrame>> planFrame(const Json& project, const model::ProjectView& view,
                                          const std::optional<std::string>& root, int quantity,
                                          const SettingsSnapshot& settings) {
  std::vector<std::string> contributors;
  CompileOptions options{.tieStitches = true, .ithFrameRootId = root};
  options.onObjectRuns = [&](const model::ObjectView& object, const std::vector<geometry::Polyline>& runs) {
    // An object whose runs are all empty does not count as a contributor.
    const bool gave = std::any_of(runs.begin(), runs.end(), [](const geometry::Polyline& run) { return !run.empty(); });
    if (gave && std::find(contributors.begin(), contributors.end(), object.id()) == contributors.end()) {
      contributors.push_back(object.id());
    }
  };
  const std::shared_ptr<const StitchPlan> plan = TSR_TRY(compileProjectPlan(view, options, settings));
  const PlanStats& stats = plan->stats;
  if (stats.stitchCount == 0) return std::optional<IthFrame>();
  const Hoop hoop = hoopOf(view);
  // Only the size matters, since centring comes later: a 100 mm hoop takes up to 100.05 mm.
  if (stats.maxX - stats.minX > hoop.width + kHoopSlackMm || stats.maxY - stats.minY > hoop.height + kHoopSlackMm) {
    return ithError("split", root.value_or(""));
  }
  // Bounds of 10 to 50 give a shift of -30 and new bounds of -20 to 20.
  const double dx = -(stats.minX + stats.maxX) / 2, dy = -(stats.minY + stats.maxY) / 2;
  IthFrame frame{.rootId = root, .quantity = quantity};
  frame.project = TSR_TRY(movedProject(project, dx, dy));
  frame.plan = movedPlan(plan, dx, dy);
  frame.objectIds = std::move(contributors);
  // This view borrows frame.project, so it is read only before the frame is moved out. The pieces
  // are laid out from the moved outlines, in the order of objectIds.
  const model::ProjectView moved = model::ProjectView::borrow(frame.project);
  for (const std::string& id : frame.objectIds) {
    for (const model::ObjectViewRef& object : moved.objects) {
      if (object->id() != id) continue;
      std::vector<ith::IthPiece> pieces = TSR_TRY(ith::ithPartLayout(*object, quantity));
      frame.pieces.insert(frame.pieces.end(), pieces.begin(), pieces.end());
    }
  }
  return std::optional(std::move(frame));
}

}  // namespace

Result<IthPackage> planIthPackage(const Json& raw, const SettingsSnapshot& settings) {
  Json project = raw;
  // The edits go to a copy, ahead of the expansion, and leave the caller's record alone.
  project["image"] = nullptr;
  project["bundlePatches"] = false;
  project = model::expandIthProject(project).project;
  // The view borrows `project`, which must not change from here on.
  const model::ProjectView view = model::ProjectView::borrow(project);
  // Only a failure matters here; the returned motif ids are not used.
  TSR_TRY(ithMotifObjectIds(project, IthGeometry::kChecked, view.objects));
  const std::map<std::string, int> counts = TSR_TRY(ith::preparedPartCounts(view.objects));
  IthPackage package;
  for (const std::optional<std::string>& root : TSR_TRY(frameRoots(view, counts))) {
    const int quantity = root ? counts.at(*root) : 1;
    std::optional<IthFrame> frame = TSR_TRY(planFrame(project, view, root, quantity, settings));
    if (!frame) continue;
    // Counting stored frames leaves no gaps: if the second of three roots has no stitches, the
    // others get 1 and 2.
    frame->index = static_cast<int>(package.frames.size()) + 1;
    package.frames.push_back(std::move(*frame));
  }
  return package;
}

Json ithFrameToJson(const IthFrame& frame) {
  Json out = jsonRecord(8);
  out["index"] = frame.index;
  // The key is left out for the assembly, not written as null.
  if (frame.rootId) out["rootId"] = *frame.rootId;
  out["quantity"] = frame.quantity;
  out["project"] = frame.project;
  out["plan"] = stitchPlanToJson(*frame.plan);
  out["ownerRanges"] = ownerRangesToJson(ownerRanges(frame.plan));
  out["objectIds"] = frame.objectIds;
  Json pieces = Json::array();
  for (const ith::IthPiece& piece : frame.pieces) pieces.push_back(ith::ithPieceToJson(piece));
  out["pieces"] = std::move(pieces);
  return out;
}

}  // namespace tsr::plan

// A read-only typed view of one design object record: what the stitch
// planner, the generators, the cover regions and the in-the-hoop code read
// of an object, taken from its record once, with its path parsed once.
//
// Records are immutable, so a view made for a record stays right for as
// long as the record lives. The record table of the facade keeps one view
// per record it holds, so the view and its shared PathRef (which the path
// caches are keyed by) live across calls; native callers make views per
// compile from their JSON records.
//
//   ObjectViewRef view = ObjectView::of(std::make_shared<const Json>(object));
//   if (view->visible() && view->mode() == StitchMode::kFill) fill(view->path(), *view->params().as<FillParams>());
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>

#include "common/js_json.h"
#include "geometry/affine.h"
#include "geometry/path.h"
#include "model/stitch_modes.h"

namespace tsr::model {

// What the emission does after an object's last run.
enum class TrimAfter {
  kAuto,  // trim only when the gap to the next run exceeds the trim threshold
  kTrim,  // always trim after the run
  kJump,  // never trim after the run
};

// The record's stored `trimAfter` ("trim" or "jump"); none for anything else.
std::optional<TrimAfter> trimAfterOf(const Json& record);
// "trim", "jump" or "auto", as records and keys spell them.
const char* trimAfterName(TrimAfter trimAfter);

// The object flags the planner reads, each true only when stored as true.
struct ObjectFlags {
  bool locked = false;
  bool startLocked = false;
  bool registration = false;
  bool stopAfter = false;
  bool bastingFrame = false;
};

// Where a copy made by a pattern generator lies against its source.
struct PatternPose {
  bool rigid = false;
  double angle = 0;
  double x = 0;
  double y = 0;
  double part = 0;
  std::string sourceRevision;
  std::optional<double> sourceAngleDeg{};
};

class ObjectView;
using ObjectViewRef = std::shared_ptr<const ObjectView>;
using ObjectViews = std::span<const ObjectViewRef>;

class ObjectView : public std::enable_shared_from_this<ObjectView> {
 public:
  // The view of a shared record. path, when given, is the record's path
  // read before (a record table keeps the paths it read); otherwise the
  // path is read here. An unreadable path reads as the empty path.
  static ObjectViewRef of(std::shared_ptr<const Json> record, geometry::PathRef path = nullptr);
  // The view of a record that the caller keeps alive for as long as the view.
  static ObjectViewRef borrow(const Json& record, geometry::PathRef path = nullptr);

  const Json& raw() const { return *m_record; }
  const std::shared_ptr<const Json>& record() const { return m_record; }

  const std::string& id() const { return m_id; }
  const std::string& name() const { return m_name; }
  const std::string& colorId() const { return m_colorId; }
  const std::string& genId() const { return m_genId; }
  bool visible() const { return m_visible; }
  const ObjectFlags& flags() const { return m_flags; }
  // The `trimAfter` when it is "trim" or "jump".
  std::optional<TrimAfter> trimAfter() const { return m_trimAfter; }
  // A symmetric copy's rigid placement (`stitchPlacement`) and source id.
  const std::optional<geometry::Affine>& placement() const { return m_placement; }
  const std::string& symmetrySourceId() const { return m_symmetrySourceId; }
  const std::optional<PatternPose>& patternPose() const { return m_patternPose; }
  // A letter of a stitch font: its stitches come from `stitchSource`.
  bool isStitchGlyph() const { return m_stitchGlyph; }
  // Whether the record has a `stitchSource` at all, of any type.
  bool hasStitchSource() const { return m_stitchSource; }
  // The `groupId` when it is a text, the empty one included.
  const std::optional<std::string>& groupId() const { return m_groupId; }

  StitchMode mode() const { return m_params.mode; }
  const std::string& modeName() const { return m_params.modeName; }
  const StitchParams& params() const { return m_params; }
  // The record's `params` as stored (null when absent).
  const Json& paramsRecord() const;

  const geometry::PathRef& path() const { return m_path; }
  // The box of every anchor and handle, which holds the curves.
  const geometry::Box& controlBox() const { return m_controlBox; }

  // The stage a failure of this object belongs to: "font", "redwork", its
  // mode, "ith-seam" or "stitch-plan".
  std::string stage() const;

 private:
  ObjectView(std::shared_ptr<const Json> record, geometry::PathRef path);

  std::shared_ptr<const Json> m_record;
  std::string m_id;
  std::string m_name;
  std::string m_colorId;
  std::string m_genId;
  std::optional<std::string> m_groupId{};
  bool m_visible = true;
  bool m_stitchGlyph = false;
  bool m_stitchSource = false;
  ObjectFlags m_flags{};
  std::optional<TrimAfter> m_trimAfter{};
  std::optional<geometry::Affine> m_placement{};
  std::string m_symmetrySourceId;
  std::optional<PatternPose> m_patternPose{};
  StitchParams m_params{};
  geometry::PathRef m_path;
  geometry::Box m_controlBox{};
};

// Views of records the caller keeps alive, in order.
std::vector<ObjectViewRef> borrowObjects(const Json& objects);

}  // namespace tsr::model

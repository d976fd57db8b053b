// Design checks: the production risks of a design and its stitch plan,
// each a CheckMessage the check panel shows, with the object to select and
// the spot to point at. Problems of the design are findings, not failures;
// only a plan that cannot be compiled fails the run.
//
//   auto messages = TSR_TRY(analyzeDesign(project, {.badAngle = setting}, settings));
//   for (const CheckMessage& m : messages) show(m.messageKey, m.messageParams, m.at);
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/js_json.h"
#include "common/result.h"
#include "geometry/point.h"
#include "model/project_view.h"
#include "plan/stitch_plan.h"

namespace tsr::plan {

enum class CheckSeverity {
  kWarn,   // will stitch, probably not as meant
  kError,  // will stitch badly or not fit the machine
};

struct CheckMessage {
  std::string objectId;
  CheckSeverity severity = CheckSeverity::kWarn;
  std::string messageKey;
  // Every value is text, in the order the message names them.
  std::vector<std::pair<std::string, std::string>> messageParams{};
  geometry::Point at{};
};

// The stitch directions the user's machine handles poorly, in degrees
// modulo 180; a range with fromDeg above toDeg wraps through 0.
struct BadAngleSetting {
  bool enabled = false;
  double fromDeg = 0;
  double toDeg = 0;
};

struct DesignCheckInput {
  std::optional<BadAngleSetting> badAngle{};
  // The design's plan when the caller has it; otherwise it is compiled
  // with tie stitches.
  std::shared_ptr<const StitchPlan> plan{};
};

// Every finding in check order. Fails on an in-the-hoop kind that cannot be
// computed and on a plan or object that cannot be compiled.
Result<std::vector<CheckMessage>> analyzeDesign(const model::ProjectView& project, const DesignCheckInput& input,
                                                const SettingsSnapshot& settings);

// {objectId, severity, messageKey, messageParams (absent when empty), at}.
Json checkMessageToJson(const CheckMessage& message);
// The setting as the interface sends it: {enabled, fromDeg, toDeg}, or null.
std::optional<BadAngleSetting> badAngleSettingFromJson(const Json& raw);

}  // namespace tsr::plan

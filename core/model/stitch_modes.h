// The stitch parameters of an object by mode as plain values: one struct
// per mode, made once from the normalised record (model/stitch_params.h
// validates it), so the stitch generators above the model read typed
// values and never JSON.
//
//   StitchParams params = stitchParamsFrom(object["params"]);
//   if (const FillParams* fill = params.as<FillParams>()) ...
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "common/js_json.h"
#include "model/fill_params.h"
#include "model/ith_params.h"
#include "model/line_params.h"
#include "model/satin_params.h"

namespace tsr::model {

enum class StitchMode {
  kNone,      // not stitched: guides and text paths
  kFill,      // rows across the area
  kSatin,     // columns of stitches across the line
  kRunning,   // runs along the line
  kQuilt,     // a quilting pattern over the area
  kApplique,  // placement, tack and cover of a fabric piece
  kIth,       // an in-the-hoop item
  kManual,    // one penetration per node
  kUnknown,   // a mode this program does not know
};

// The mode of a mode text; kUnknown for any other text.
StitchMode stitchModeNamed(std::string_view name);

enum class QuiltStyle {
  kPlain,   // single runs
  kBean,    // each stitch sewn three times
  kDouble,  // each line sewn there and back
};

struct QuiltParams {
  std::string pattern;  // one of the quilt patterns
  double sizeMm = 10;
  double angleDeg = 0;
  double stitchLenMm = 2.5;
  QuiltStyle style = QuiltStyle::kPlain;
};

enum class AppliqueCover {
  kSatin,    // a satin column over the edge
  kRunning,  // a running line over the edge
  kNone,     // no cover stitch
};

struct CoverGap {
  double sub = 0;
  double from = 0;
  double to = 0;
};

struct AppliqueParams {
  double placementStitchLenMm = 2.5;
  double tackStitchLenMm = 2;
  double coverWidthMm = 3;
  double coverSpacingMm = 0.24;
  std::string fabricHex;
  AppliqueCover coverStitch = AppliqueCover::kSatin;
  double coverRunStitchLenMm = 2.5;
  bool coverRunBean = false;
  std::optional<std::string> fabric{};  // "teddy", "waffle" or "smooth"
  bool isPatch = false;
  std::vector<CoverGap> coverGaps{};
  std::optional<double> maxStitchLenMm{};
};

// Mode "none" carries nothing else.
struct NoParams {};

struct StitchParams {
  StitchMode mode = StitchMode::kUnknown;
  // As stored; a failure over an unknown mode names it.
  std::string modeName;
  std::variant<NoParams, FillParams, SatinParams, RunningParams, QuiltParams, AppliqueParams, IthParams,
               ManualParams>
      values{};

  template <typename T>
  const T* as() const {
    return std::get_if<T>(&values);
  }
};

// Reads a normalised params record of any mode; an absent or unknown mode
// gives kUnknown with no values.
StitchParams stitchParamsFrom(const Json& params);

}  // namespace tsr::model

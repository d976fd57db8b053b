/*
 * Turns a normalised params record into the typed StitchParams that stitch generators read.
 * stitchParamsFrom takes the mode text, maps it through stitchModeNamed and lets the resulting
 * enum pick the reader that fills the variant. The quilt and appliqué readers live here; the other
 * modes use readers declared with their own structs. Nothing here reports an error: a value that
 * cannot be used leaves a default, so rejecting bad input has to happen earlier, in
 * validateStitchParams.
 */
#include "model/stitch_modes.h"

#include "model/internal/json_fields.h"

namespace tsr::model {

using internal::finiteOr;
using internal::member;
using internal::textMember;

namespace {

// Passing each field as its own fallback keeps the defaults in the struct alone: a record without
// sizeMm leaves 10.
QuiltParams quiltParamsFrom(const Json& raw) {
  QuiltParams out;
  out.pattern = textMember(raw, "pattern");
  out.sizeMm = finiteOr(raw, "sizeMm", out.sizeMm);
  out.angleDeg = finiteOr(raw, "angleDeg", out.angleDeg);
  out.stitchLenMm = finiteOr(raw, "stitchLenMm", out.stitchLenMm);
  // "plain" needs no branch, because it and any unexpected text leave the initial kPlain.
  const std::string style = textMember(raw, "style");
  if (style == "bean") out.style = QuiltStyle::kBean;
  if (style == "double") out.style = QuiltStyle::kDouble;
  return out;
}

AppliqueParams appliqueParamsFrom(const Json& raw) {
  AppliqueParams out;
  out.placementStitchLenMm = finiteOr(raw, "placementStitchLenMm", out.placementStitchLenMm);
  out.tackStitchLenMm = finiteOr(raw, "tackStitchLenMm", out.tackStitchLenMm);
  out.coverWidthMm = finiteOr(raw, "coverWidthMm", out.coverWidthMm);
  out.coverSpacingMm = finiteOr(raw, "coverSpacingMm", out.coverSpacingMm);
  out.fabricHex = textMember(raw, "fabricHex");
  // "satin" and unexpected texts keep the initial kSatin.
  const std::string cover = textMember(raw, "coverStitch");
  if (cover == "running") out.coverStitch = AppliqueCover::kRunning;
  if (cover == "none") out.coverStitch = AppliqueCover::kNone;
  out.coverRunStitchLenMm = finiteOr(raw, "coverRunStitchLenMm", out.coverRunStitchLenMm);
  out.coverRunBean = internal::isTrue(member(raw, "coverRunBean"));
  if (const Json* fabric = member(raw, "fabric"); internal::isString(fabric)) out.fabric = internal::textOf(fabric);
  out.isPatch = internal::isTrue(member(raw, "isPatch"));
  // The validator has already dropped incomplete gaps; on an unvalidated record a missing number
  // would read as 0.
  if (const Json* gaps = member(raw, "coverGaps"); internal::isList(gaps)) {
    for (const Json& gap : *gaps) {
      out.coverGaps.push_back(CoverGap{finiteOr(gap, "sub", 0), finiteOr(gap, "from", 0), finiteOr(gap, "to", 0)});
    }
  }
  // There is no default length, so an empty optional tells callers that none was stored.
  if (const Json* len = member(raw, "maxStitchLenMm"); internal::isFinite(len))
    out.maxStitchLenMm = internal::numberOf(len);
  return out;
}

}  // namespace

StitchMode stitchModeNamed(std::string_view name) {
  static constexpr std::pair<std::string_view, StitchMode> kModes[] = {
      {"none", StitchMode::kNone},         {"fill", StitchMode::kFill},   {"satin", StitchMode::kSatin},
      {"running", StitchMode::kRunning},   {"quilt", StitchMode::kQuilt}, {"applique", StitchMode::kApplique},
      {"ith", StitchMode::kIth},           {"manual", StitchMode::kManual},
  };
  return internal::valueNamed(name, kModes).value_or(StitchMode::kUnknown);
}

StitchParams stitchParamsFrom(const Json& params) {
  StitchParams out;
  // The text is kept beside the enum because kUnknown alone could not say which mode was met.
  out.modeName = textMember(params, "mode");
  out.mode = stitchModeNamed(out.modeName);
  switch (out.mode) {
    case StitchMode::kFill: out.values = fillParamsFrom(params); break;
    case StitchMode::kSatin: out.values = satinParamsFrom(params); break;
    case StitchMode::kRunning: out.values = runningParamsFrom(params); break;
    case StitchMode::kQuilt: out.values = quiltParamsFrom(params); break;
    case StitchMode::kApplique: out.values = appliqueParamsFrom(params); break;
    case StitchMode::kIth: out.values = ithParamsFrom(params); break;
    case StitchMode::kManual: out.values = manualParamsFrom(params); break;
    // The variant stays at its first alternative, NoParams, so as<FillParams>() and its siblings
    // return null.
    case StitchMode::kNone:
    case StitchMode::kUnknown: break;
  }
  return out;
}

}  // namespace tsr::model

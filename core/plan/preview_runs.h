// Preview runs: one object's stitch lines as the canvas draws them, without
// ties or jumps, kept under a key that names everything they depend on (the
// object, the settings, what later objects hide of a fill, the free ends a
// satin with automatic caps reads). The canvas asks for every object of the
// design on every edit, so the page answers what it can from its own cache
// and sends only the misses to the stitch worker.
//
//   CachedPreviewRuns split = splitCachedPreviewRuns(objects, settings);
//   for (std::size_t i : split.missIdx) ... ask the worker, then
//   storePreviewRuns(split.keys[k], runs);
//   std::optional<std::string> d = previewRunsPathData(*object, {.form = PathDataForm::kSegments}, settings);
//
// Values are shared, never copied: callers must not change a returned list.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "common/result.h"
#include "model/object_view.h"
#include "plan/run_caches.h"
#include "plan/stitch_plan.h"

namespace tsr::plan {

inline constexpr std::size_t kPreviewRunsCacheEntries = 600;
inline constexpr std::size_t kPreviewPathDataEntries = 2400;

// Object key, the cover-thin and hidden-travel signatures of the later
// objects ("-" where the object reads none), and for a satin with automatic
// caps "caps:", its id and the free-end signature.
std::string previewKey(const model::ObjectView& object, model::ObjectViews later, const FreeEndIndex& freeEnds,
                       const SettingsSnapshot& settings);

// The object's stitch lines as drawn. A generator that fails draws nothing;
// a symmetric copy that cannot be moved into its own frame fails as a
// calculation error naming the object.
Result<RunsRef> previewRuns(const model::ObjectView& object, model::ObjectViews later, const FreeEndIndex& freeEnds,
                            const SettingsSnapshot& settings);

// This engine copy's preview cache; a miss answers null.
RunsRef cachedPreviewRuns(const std::string& key);
// Runs another engine copy computed, under the key this copy worked out.
void storePreviewRuns(const std::string& key, RunsRef runs);

struct CachedPreviewRuns {
  std::vector<std::size_t> drawable;  // the visible objects that stitch
  std::vector<std::string> keys;      // per drawable object
  std::vector<RunsRef> cached;        // per drawable object, null on a miss
  std::vector<std::size_t> missIdx;   // object indices still to compute
};

// What the cache holds for the design's drawable objects, each with the
// objects after it and the design's free-end index. A symmetric copy's miss
// is completed from the prototype cache where its source was computed.
CachedPreviewRuns splitCachedPreviewRuns(model::ObjectViews objects, const SettingsSnapshot& settings);

enum class PathDataForm {
  kSegments,  // "M a L b" per stitch
  kPolyline,  // one "M" and an "L" per further point per run
};

enum class PathDataVariant {
  kAll,    // every run
  kCover,  // fills and satins drawn without their underlay
};

enum class PathDataSource {
  kCompute,     // computes the runs when they are not cached
  kCachedOnly,  // answers only from runs already cached
};

struct PathDataRequest {
  PathDataForm form = PathDataForm::kSegments;
  PathDataVariant variant = PathDataVariant::kAll;
  PathDataSource source = PathDataSource::kCompute;
  FreeEndIndex freeEnds{};
};

// SVG path data of the object's preview runs (runs of two points or more,
// numbers to 0.01 without trailing zeros); none on any failure.
std::optional<std::string> previewRunsPathData(const model::ObjectView& object, const PathDataRequest& request,
                                               const SettingsSnapshot& settings);

// Forgets every preview run and path text of this engine copy.
void clearPreviewCaches();

}  // namespace tsr::plan

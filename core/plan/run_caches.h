// Run caches: the planner's results kept across compiles under text keys
// that name exactly what each result depends on, and the shared seed that
// carries what one engine copy computed during a request to another.
//
// Every edit recompiles the whole design, and previews, counts and exports
// compile single objects again and again, so the plan items of an object
// and the stitched runs of an object compiled alone are kept in bounded
// least-recently-used caches of this engine copy (their weight counts
// against the registry's budget). The keys are content texts, not record
// identities: the stitch worker receives every project afresh, and only
// equal content can find an earlier answer there.
//
//   const std::string key = objectCacheKey(*object, settings);
//   clearRequestSeed();                 // a worker request begins
//   ... compile ...
//   SharedSeed seed = collectSeed();    // what this request stored
//   installSeed(seed);                  // in the page's engine copy
//
// Values are shared, never copied: callers must not change what they are
// handed. The budget may drop any entry at any time, so every user treats
// an entry as optional.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "geometry/path.h"
#include "model/object_view.h"
#include "plan/plan_items.h"
#include "plan/stitch_plan.h"

namespace tsr::plan {

inline constexpr std::size_t kItemsCacheEntries = 600;
inline constexpr std::size_t kSolosCacheEntries = 600;
inline constexpr std::size_t kPrototypesCacheEntries = 300;

using ItemsRef = std::shared_ptr<const std::vector<PlanItem>>;
using RunsRef = std::shared_ptr<const std::vector<geometry::Polyline>>;

// x and y rounded to 0.01 and written with two decimals, joined by ",";
// an absent point is "*".
std::string cachePointText(const std::optional<geometry::Point>& point);

// Per subpath "c" or "o", then per anchor p>hIn>hOut in point text and "s"
// (smooth) or "k", each anchor closed by ";", each subpath by "|". Kept per
// path value. Quilts and redwork lines, whose routes follow every anchor
// exactly, are keyed by the same layout with full-precision numbers
// ("exact|" first).
std::string runPathKey(const geometry::PathRef& path);
std::string exactRunPathKey(const geometry::PathRef& path);

// Path key, line feed, parameters as JSON, line feed, the satin length and
// running strength joined by "|"; a symmetric copy adds its placement
// ("frame:" and six numbers), a quilt "pinned" or "free".
std::string objectCacheKey(const model::ObjectView& object, const SettingsSnapshot& settings);

// What a fill reads of the objects after it: a text that changes whenever
// a later cover that may hide its travel changes; "-" for other objects and
// for a fill that nothing later covers.
std::string laterObjectsSignature(const model::ObjectView& fill, model::ObjectViews later);

// The key of one object's plan items: the object key's parts, the object's
// id, trim and start lock, the hints, the free-end signature of a satin and
// the signature of the later objects a fill reads.
std::string itemsMemoKey(const model::ObjectView& object, const ObjectPlanContext& context,
                         const std::optional<PlanningHints>& hints);

// The estimated bytes of a list of runs, as the caches weigh it.
std::size_t runsWeight(const std::vector<geometry::Polyline>& runs);

// The engine copy's caches. A lookup that misses answers null.
ItemsRef cachedItems(const std::string& key);
void storeItems(const std::string& key, ItemsRef items);
RunsRef cachedSolo(const std::string& key);
void storeSolo(const std::string& key, RunsRef runs);
RunsRef cachedPrototype(const std::string& key);
void storePrototype(const std::string& key, RunsRef runs);

// What one request stored, for the engine copy that asked.
struct SharedSeed {
  std::vector<std::pair<std::string, RunsRef>> prototypes;
  std::vector<std::pair<std::string, ItemsRef>> items;
  std::vector<std::pair<std::string, RunsRef>> solos;
  std::vector<std::string> designTokens;
};

// Empties the collections of the request; every worker request starts so.
void clearRequestSeed();
// The entries stored since the last clearRequestSeed, oldest first, and the
// design tokens when a design was recorded meanwhile.
SharedSeed collectSeed();
// Stores the seed's entries into this engine copy's caches; a non-empty
// token list replaces the design tokens.
void installSeed(const SharedSeed& seed);

// The object keys of the visible objects that stitch, when there are at
// least two: the design the preview will ask about next.
void recordDesignTokens(model::ObjectViews objects, const SettingsSnapshot& settings);
std::vector<std::string> designTokens();

}  // namespace tsr::plan

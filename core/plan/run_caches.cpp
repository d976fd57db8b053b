#include "plan/run_caches.h"

#include <cmath>
#include <cstdio>
#include <cstdint>
#include <limits>
#include <string_view>

#include "common/cache_registry.h"
#include "common/js_number.h"
#include "common/js_round.h"
#include "fill/cover_thin.h"

namespace tsr::plan {

using geometry::PathRef;
using geometry::Point;
using geometry::Polyline;
using model::ObjectView;
using model::StitchMode;

namespace {

// Beyond this a number has no hundredths to round; it is written as it is.
constexpr double kLargestRoundedMm = 1e12;
// Weighed per plan item beside its points: the item's flags and texts.
constexpr std::size_t kItemWeight = 160;
constexpr std::size_t kPointWeight = sizeof(Point);
constexpr std::size_t kUnbounded = std::numeric_limits<std::size_t>::max();

void appendHundredths(std::string& out, double value) {
  if (!std::isfinite(value) || std::fabs(value) >= kLargestRoundedMm) {
    out += formatNumber(value);
    return;
  }
  const auto hundredths = static_cast<std::int64_t>(jsRound(value * 100));
  const std::uint64_t magnitude = hundredths < 0 ? static_cast<std::uint64_t>(-hundredths) : hundredths;
  if (hundredths < 0) out += '-';
  out += std::to_string(magnitude / 100);
  out += '.';
  const std::uint64_t fraction = magnitude % 100;
  out += static_cast<char>('0' + fraction / 10);
  out += static_cast<char>('0' + fraction % 10);
}

void appendExact(std::string& out, Point p) {
  out += formatNumber(p.x);
  out += ',';
  out += formatNumber(p.y);
}

void appendRounded(std::string& out, Point p) {
  appendHundredths(out, p.x);
  out += ',';
  appendHundredths(out, p.y);
}

// How a key writes its points.
enum class KeyPrecision {
  kHundredths,  // a move below 0.005 mm plans the same stitches
  kExact,       // every digit counts
};

std::string pathKeyText(const geometry::Path& path, KeyPrecision precision) {
  std::string out;
  auto point = [&](const std::optional<Point>& p) {
    if (!p) {
      out += '*';
    } else if (precision == KeyPrecision::kExact) {
      appendExact(out, *p);
    } else {
      appendRounded(out, *p);
    }
  };
  for (const geometry::Subpath& subpath : path.subpaths) {
    out += subpath.closed ? 'c' : 'o';
    for (const geometry::Anchor& anchor : subpath.anchors) {
      point(anchor.p);
      out += '>';
      point(anchor.hIn);
      out += '>';
      point(anchor.hOut);
      out += anchor.smooth ? 's' : 'k';
      out += ';';
    }
    out += '|';
  }
  return out;
}

bool keyedExactly(const ObjectView& object) {
  if (object.mode() == StitchMode::kQuilt) return true;
  const model::RunningParams* running = object.params().as<model::RunningParams>();
  return running && running->route == model::RunningRoute::kRedwork;
}

constexpr std::uint64_t kFnvOffset = 14695981039346656037ull;
constexpr std::uint64_t kFnvPrime = 1099511628211ull;

std::uint64_t mixed(std::uint64_t hash, std::string_view text) {
  for (unsigned char c : text) hash = (hash ^ c) * kFnvPrime;
  return hash;
}

std::uint64_t mixed(std::uint64_t hash, std::uint64_t value) {
  for (int shift = 0; shift < 64; shift += 8) hash = (hash ^ ((value >> shift) & 0xff)) * kFnvPrime;
  return hash;
}

// What the key of an object owes its record alone: kept per view, since a
// view is made once per record.
struct ObjectKeyParts {
  std::string path;    // run path key, or the exact one
  std::string params;  // the parameters as JSON
  std::string pose;    // a pattern copy's generator and pose, else "-"
  // The object as a later cover of a fill: the hash of its cover signature.
  std::uint64_t cover = 0;
};

const ObjectKeyParts& keyPartsOf(const ObjectView& object) {
  static const NamedIdentityCache<ObjectView, ObjectKeyParts> parts(
      "plan.objectKeyParts", [](const ObjectKeyParts& p) { return p.path.size() + p.params.size() + p.pose.size(); });
  const model::ObjectViewRef view = object.shared_from_this();
  if (const ObjectKeyParts* kept = parts.find(view)) return *kept;
  ObjectKeyParts made;
  made.path = keyedExactly(object) ? exactRunPathKey(object.path()) : runPathKey(object.path());
  made.params = toJsonText(object.paramsRecord());
  const Json& raw = object.raw();
  const auto pose = raw.is_object() ? raw.find("patternPose") : raw.end();
  made.pose = pose == raw.end() ? "-" : object.genId() + "/" + toJsonText(*pose);
  made.cover = mixed(kFnvOffset, fill::coverSignature(model::ObjectViews(&view, 1)));
  return parts.emplace(view) = std::move(made);
}

// The later objects a fill reads, as one hash of their cover signatures:
// every later satin counts for every fill, so the signature text of a
// large design would grow with the square of its objects.
std::string laterCoverSignature(const ObjectView& fill, model::ObjectViews later) {
  const std::vector<model::ObjectViewRef> hiding = travelHidingObjects(fill, later);
  if (hiding.empty()) return "-";
  std::uint64_t hash = kFnvOffset;
  for (const model::ObjectViewRef& other : hiding) hash = mixed(hash, keyPartsOf(*other).cover);
  char text[40];
  std::snprintf(text, sizeof text, "%zu:%016llx", hiding.size(), static_cast<unsigned long long>(hash));
  return text;
}

void appendSettings(std::string& out, const SettingsSnapshot& settings) {
  out += formatNumber(settings.maxSatinStitchMm);
  out += '|';
  out += formatNumber(settings.runningDynamicStrength);
}

void appendHintPoint(std::string& out, const std::optional<Point>& p) {
  if (p) {
    appendExact(out, *p);
  } else {
    out += '-';
  }
}

std::size_t pointsWeight(const std::vector<Polyline>& runs) {
  std::size_t weight = sizeof(runs);
  for (const Polyline& run : runs) weight += sizeof(run) + run.size() * kPointWeight;
  return weight;
}

std::size_t itemsWeight(const std::vector<PlanItem>& items) {
  std::size_t weight = sizeof(items);
  for (const PlanItem& item : items) {
    weight += kItemWeight + item.run.points.size() * kPointWeight;
    if (item.run.literalCommands) weight += item.run.literalCommands->size() * sizeof(StitchCommand);
  }
  return weight;
}

// The entries one request stored, bounded like the caches themselves: what
// they would have evicted is not worth carrying to another engine copy.
struct RequestSeed {
  LruCache<ItemsRef> items{kItemsCacheEntries, kUnbounded};
  LruCache<RunsRef> solos{kSolosCacheEntries, kUnbounded};
  LruCache<RunsRef> prototypes{kPrototypesCacheEntries, kUnbounded};
  std::optional<std::vector<std::string>> designTokens;
};

struct DesignTokens {
  std::vector<std::string> keys;
};

// The seed is data another engine copy is owed, not a memo: the budget
// counts it but never takes from it.
RequestSeed& requestSeed() {
  static const NamedTable<RequestSeed> seed("plan.requestSeed", [](const RequestSeed& s) {
    return s.items.weight() + s.solos.weight() + s.prototypes.weight();
  });
  return seed.instance();
}

DesignTokens& tokens() {
  static const NamedTable<DesignTokens> table("plan.designTokens", [](const DesignTokens& t) {
    return cacheWeight(t.keys);
  });
  return table.instance();
}

template <typename Value>
std::vector<std::pair<std::string, Value>> entriesOf(const LruCache<Value>& cache) {
  std::vector<std::pair<std::string, Value>> out;
  out.reserve(cache.entries().size());
  for (const auto& entry : cache.entries()) out.emplace_back(entry.key, entry.value);
  return out;
}

const NamedLruCache<ItemsRef>& itemsCache() {
  static const NamedLruCache<ItemsRef> cache("plan.items", kItemsCacheEntries, kUnbounded);
  return cache;
}

const NamedLruCache<RunsRef>& solosCache() {
  static const NamedLruCache<RunsRef> cache("plan.solos", kSolosCacheEntries, kUnbounded);
  return cache;
}

const NamedLruCache<RunsRef>& prototypesCache() {
  static const NamedLruCache<RunsRef> cache("plan.prototypes", kPrototypesCacheEntries, kUnbounded);
  return cache;
}

template <typename Value>
Value lookup(const NamedLruCache<Value>& cache, const std::string& key) {
  std::optional<Value> hit = cache.get(key);
  return hit ? *hit : nullptr;
}

}  // namespace

std::string cachePointText(const std::optional<Point>& point) {
  if (!point) return "*";
  std::string out;
  appendRounded(out, *point);
  return out;
}

std::string runPathKey(const PathRef& path) {
  if (!path) return {};
  static const NamedIdentityCache<geometry::Path, std::string> keys("plan.runPathKey");
  if (const std::string* kept = keys.find(path)) return *kept;
  return keys.emplace(path) = pathKeyText(*path, KeyPrecision::kHundredths);
}

std::string exactRunPathKey(const PathRef& path) {
  if (!path) return "exact|";
  static const NamedIdentityCache<geometry::Path, std::string> keys("plan.exactRunPathKey");
  if (const std::string* kept = keys.find(path)) return *kept;
  return keys.emplace(path) = "exact|" + pathKeyText(*path, KeyPrecision::kExact);
}

std::string objectCacheKey(const ObjectView& object, const SettingsSnapshot& settings) {
  const ObjectKeyParts& parts = keyPartsOf(object);
  std::string key = parts.path;
  key += '\n';
  key += parts.params;
  key += '\n';
  appendSettings(key, settings);
  if (const std::optional<geometry::Affine>& placement = object.placement()) {
    key += "\nframe:";
    for (std::size_t i = 0; i < placement->size(); ++i) {
      if (i > 0) key += ',';
      key += formatNumber((*placement)[i]);
    }
  }
  if (object.mode() == StitchMode::kQuilt) key += object.flags().startLocked ? "\npinned" : "\nfree";
  return key;
}

std::string laterObjectsSignature(const ObjectView& fill, model::ObjectViews later) {
  if (fill.mode() != StitchMode::kFill || later.empty()) return "-";
  return laterCoverSignature(fill, later);
}

std::string itemsMemoKey(const ObjectView& object, const ObjectPlanContext& context,
                         const std::optional<PlanningHints>& hints) {
  // A fill reads the later objects that may hide its travel (the cover-thin
  // road reads the same ones): their signature stands for both. Worked out
  // first, since it reads the key parts of other objects, and the parts of
  // this one are read by reference below.
  const std::string later = object.mode() == StitchMode::kFill && !context.laterObjects.empty()
                                ? laterCoverSignature(object, context.laterObjects)
                                : "-";
  const ObjectKeyParts& parts = keyPartsOf(object);
  constexpr std::size_t kHintsText = 160;
  std::string key;
  key.reserve(object.id().size() + parts.path.size() + parts.params.size() + later.size() * 2 + kHintsText);
  key += object.id();
  key += "\n-\n";
  key += parts.path;
  key += '\n';
  key += parts.params;
  key += '\n';
  key += object.trimAfter() ? model::trimAfterName(*object.trimAfter()) : "-";
  key += object.flags().startLocked ? "\n1\n" : "\n0\n";
  key += hints ? "planned\n" : "-\n";
  appendSettings(key, context.settings);
  key += '\n';
  key += object.mode() == StitchMode::kSatin ? context.freeEnds.signature : "-";
  key += '\n';
  appendHintPoint(key, hints ? hints->startNear : std::nullopt);
  key += '\n';
  appendHintPoint(key, hints ? hints->endNear : std::nullopt);
  key += '\n';
  key += hints && hints->trimMm ? formatNumber(*hints->trimMm) : "-";
  key += '\n';
  key += hints && hints->previousTrimAfter ? model::trimAfterName(*hints->previousTrimAfter) : "-";
  key += '\n';
  const model::FillParams* fill = object.params().as<model::FillParams>();
  key += fill && fill->coverThin ? later : "-";
  key += '\n';
  key += later;
  key += '\n';
  key += parts.pose;
  return key;
}

ItemsRef cachedItems(const std::string& key) { return lookup(itemsCache(), key); }

void storeItems(const std::string& key, ItemsRef items) {
  const std::size_t weight = itemsWeight(*items);
  itemsCache().set(key, items, weight);
  requestSeed().items.set(key, std::move(items), weight);
}

std::size_t runsWeight(const std::vector<Polyline>& runs) { return pointsWeight(runs); }

RunsRef cachedSolo(const std::string& key) { return lookup(solosCache(), key); }

void storeSolo(const std::string& key, RunsRef runs) {
  const std::size_t weight = pointsWeight(*runs);
  solosCache().set(key, runs, weight);
  requestSeed().solos.set(key, std::move(runs), weight);
}

RunsRef cachedPrototype(const std::string& key) { return lookup(prototypesCache(), key); }

void storePrototype(const std::string& key, RunsRef runs) {
  const std::size_t weight = pointsWeight(*runs);
  prototypesCache().set(key, runs, weight);
  requestSeed().prototypes.set(key, std::move(runs), weight);
}

void clearRequestSeed() {
  RequestSeed& seed = requestSeed();
  seed.items.clear();
  seed.solos.clear();
  seed.prototypes.clear();
  seed.designTokens.reset();
}

SharedSeed collectSeed() {
  const RequestSeed& seed = requestSeed();
  SharedSeed out;
  out.prototypes = entriesOf(seed.prototypes);
  out.items = entriesOf(seed.items);
  out.solos = entriesOf(seed.solos);
  if (seed.designTokens) out.designTokens = *seed.designTokens;
  return out;
}

void installSeed(const SharedSeed& seed) {
  // Stored without passing through this copy's own request collections:
  // the entries came from elsewhere and are not this copy's to hand on.
  for (const auto& [key, runs] : seed.prototypes) {
    if (runs) prototypesCache().set(key, runs, pointsWeight(*runs));
  }
  for (const auto& [key, items] : seed.items) {
    if (items) itemsCache().set(key, items, itemsWeight(*items));
  }
  for (const auto& [key, runs] : seed.solos) {
    if (runs) solosCache().set(key, runs, pointsWeight(*runs));
  }
  if (!seed.designTokens.empty()) tokens().keys = seed.designTokens;
}

void recordDesignTokens(model::ObjectViews objects, const SettingsSnapshot& settings) {
  std::vector<std::string> keys;
  for (const model::ObjectViewRef& object : objects) {
    if (object->visible() && object->mode() != StitchMode::kNone) keys.push_back(objectCacheKey(*object, settings));
  }
  if (keys.size() < 2) return;
  tokens().keys = keys;
  requestSeed().designTokens = std::move(keys);
}

std::vector<std::string> designTokens() { return tokens().keys; }

}  // namespace tsr::plan

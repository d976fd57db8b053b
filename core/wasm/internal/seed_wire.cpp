/*
 * Writes a plan's shared seed as JSON with its points in attachments, and reads it back. seedJson
 * and seedArg handle the outer record and pass a callback to entriesJson and entriesArg, which
 * walk the lists of [key, value]. The values are packed runs or packed items, and packed items
 * contain packed runs of their own. An item names its run by index, so the runs are read before
 * the items. A malformed structure is an argument fault, while a run flag of the wrong type falls
 * back to its default.
 */
#include "wasm/internal/seed_wire.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "wasm/internal/arguments.h"

namespace tsr::wasm::internal {

using geometry::Polyline;
using plan::PlanItem;
using plan::PlanRun;
using plan::RunOrient;
using plan::TrimAfter;

namespace {

// These names have to match the ones readRunFlags compares with. kFixed leaves the switch for the
// last return, which also serves a value outside the enum.
const char* orientName(RunOrient orient) {
  switch (orient) {
    case RunOrient::kOpen:
      return "open";
    case RunOrient::kRing:
      return "ring";
    case RunOrient::kFixed: break;
  }
  return "fixed";
}

// A member's text or flag, or the default when absent or of another type:
// nlohmann's value() would throw on a wrong type.
std::string textOr(const Json& raw, const char* key, const char* fallback) {
  auto found = raw.find(key);
  return found != raw.end() && found->is_string() ? found->get<std::string>() : fallback;
}

bool flagOf(const Json& raw, const char* key) {
  auto found = raw.find(key);
  return found != raw.end() && found->is_boolean() && found->get<bool>();
}

// False is left out because flagOf reads an absent member as false.
void flag(Json& out, const char* name, bool value) {
  if (value) out[name] = true;
}

// Only what differs from a default run is written.
Json runItemJson(const PlanRun& run, std::size_t index) {
  Json out = jsonRecord(4);
  out["type"] = "run";
  out["run"] = index;
  if (run.orient != RunOrient::kFixed) out["orient"] = orientName(run.orient);
  if (run.trimAfter != TrimAfter::kAuto) out["trimAfter"] = model::trimAfterName(run.trimAfter);
  flag(out, "trimBefore", run.trimBefore);
  flag(out, "forceTrimBefore", run.forceTrimBefore);
  flag(out, "continueFromPrevious", run.continueFromPrevious);
  flag(out, "noTie", run.noTie);
  flag(out, "forceTie", run.forceTie);
  // A list that is set but empty is still written, so reading it back gives an empty list and not
  // an unset one.
  if (run.routeSeams) out["routeSeams"] = *run.routeSeams;
  if (run.appliquePhase) out["appliquePhase"] = *run.appliquePhase;
  return out;
}

Json stopItemJson(const plan::PlanStop& stop) {
  Json out = jsonRecord(4);
  out["type"] = "stop";
  out["messageKey"] = stop.messageKey;
  if (stop.params) out["params"] = *stop.params;
  out["objectId"] = stop.objectId;
  return out;
}

// Items whose runs are literal machine commands (stitch-font letters) are
// never kept, so a packed item list has none.
bool packable(const std::vector<PlanItem>& items) {
  // runItemJson has no member for literal commands, so a single such run rules out the whole list.
  for (const PlanItem& item : items) {
    if (item.type == PlanItem::Type::kRun && item.run.literalCommands) return false;
  }
  return true;
}

Json packedItemsJson(const std::vector<PlanItem>& items, CallBuffers& buffers) {
  std::vector<Polyline> runs;
  Json list = Json::array();
  for (const PlanItem& item : items) {
    if (item.type == PlanItem::Type::kStop) {
      list.push_back(stopItemJson(item.stop));
      continue;
    }
    // The index counts runs, not items, and is taken before the run is pushed. For run, stop, run
    // the two run items name 0 and 1.
    list.push_back(runItemJson(item.run, runs.size()));
    runs.push_back(item.run.points);
  }
  Json out = jsonRecord(2);
  out["runs"] = packedRunsJson(runs, buffers);
  out["items"] = std::move(list);
  return out;
}

Result<void> readRunFlags(const Json& raw, PlanRun& run) {
  const std::string orient = textOr(raw, "orient", "fixed");
  // An unknown text counts as fixed, just like a missing one.
  run.orient = orient == "ring" ? RunOrient::kRing : orient == "open" ? RunOrient::kOpen : RunOrient::kFixed;
  run.trimAfter = model::trimAfterOf(raw).value_or(TrimAfter::kAuto);
  run.trimBefore = flagOf(raw, "trimBefore");
  run.forceTrimBefore = flagOf(raw, "forceTrimBefore");
  run.continueFromPrevious = flagOf(raw, "continueFromPrevious");
  run.noTie = flagOf(raw, "noTie");
  run.forceTie = flagOf(raw, "forceTie");
  // Unlike the flags above, seams of the wrong type are refused, as is a list with anything but
  // integers in it. This is the one way this function fails; an appliquePhase that is no text is
  // passed over.
  if (auto seams = raw.find("routeSeams"); seams != raw.end()) {
    if (!seams->is_array()) return argumentFault("route seams are a list of indices");
    std::vector<int> indices;
    for (const Json& seam : *seams) {
      if (!seam.is_number_integer()) return argumentFault("route seams are a list of indices");
      indices.push_back(seam.get<int>());
    }
    run.routeSeams = std::move(indices);
  }
  if (auto phase = raw.find("appliquePhase"); phase != raw.end() && phase->is_string()) {
    run.appliquePhase = phase->get<std::string>();
  }
  return {};
}

Result<plan::ItemsRef> packedItemsArg(const Json& raw, CallBuffers& buffers) {
  if (!raw.is_object() || !raw.contains("runs") || !raw.contains("items") || !raw["items"].is_array()) {
    return argumentFault("packed items are {runs, items}");
  }
  const std::vector<Polyline> runs = TSR_TRY(packedRunsArg(raw["runs"], buffers));
  std::vector<PlanItem> items;
  for (const Json& entry : raw["items"]) {
    if (!entry.is_object()) return argumentFault("a packed item is a record");
    PlanItem item;
    // Whatever is not a stop is read as a run, a missing type included, and then has to name a
    // run.
    if (textOr(entry, "type", "") == "stop") {
      item.type = PlanItem::Type::kStop;
      item.stop.messageKey = textOr(entry, "messageKey", "");
      if (auto params = entry.find("params"); params != entry.end()) item.stop.params = *params;
      item.stop.objectId = textOr(entry, "objectId", "");
    } else {
      auto index = entry.find("run");
      // With three runs the index may be 0 to 2. The unsigned test turns away negative numbers and
      // fractions before the conversion to size_t.
      if (index == entry.end() || !index->is_number_unsigned() || index->get<std::size_t>() >= runs.size()) {
        return argumentFault("a packed run item names one of the runs");
      }
      // The points are copied, so several items may name the same run.
      item.run.points = runs[index->get<std::size_t>()];
      TSR_TRY(readRunFlags(entry, item.run));
    }
    items.push_back(std::move(item));
  }
  return std::make_shared<const std::vector<PlanItem>>(std::move(items));
}

template <typename Value, typename Pack>
Json entriesJson(const std::vector<std::pair<std::string, Value>>& entries, Pack pack) {
  Json out = Json::array();
  for (const auto& [key, value] : entries) {
    // A null from pack drops the entry, key and all, which is how a seed leaves out item lists
    // that cannot be packed. The value is dereferenced first, so entries must not hold null
    // pointers.
    if (Json packed = pack(*value); !packed.is_null()) out.push_back(Json::array({key, std::move(packed)}));
  }
  return out;
}

template <typename Value, typename Read>
Result<std::vector<std::pair<std::string, Value>>> entriesArg(const Json& raw, const char* what, Read read) {
  std::vector<std::pair<std::string, Value>> out;
  // Null stands for an empty list. In a real list the order is kept, and so are repeated keys.
  if (raw.is_null()) return out;
  if (!raw.is_array()) return argumentFault(std::string("the seed's ") + what + " are a list of [key, value]");
  for (const Json& entry : raw) {
    if (!entry.is_array() || entry.size() != 2 || !entry[0].is_string()) {
      return argumentFault(std::string("the seed's ") + what + " are a list of [key, value]");
    }
    out.emplace_back(entry[0].get<std::string>(), TSR_TRY(read(entry[1])));
  }
  return out;
}

}  // namespace

Json packedRunsJson(const std::vector<Polyline>& runs, CallBuffers& buffers) {
  std::vector<double> xy;
  // Offsets count points, not numbers, and there is one more of them than there are runs. Runs of
  // 2 and 3 points give 0, 2, 5 and ten numbers in xy; an empty run repeats the offset before it,
  // and no runs at all leave the single 0.
  std::vector<std::uint32_t> offsets{0};
  for (const Polyline& run : runs) {
    for (geometry::Point p : run) {
      xy.push_back(p.x);
      xy.push_back(p.y);
    }
    offsets.push_back(static_cast<std::uint32_t>(xy.size() / 2));
  }
  Json out = jsonRecord(2);
  out["xy"] = buffers.attach(std::move(xy));
  out["offsets"] = buffers.attach(std::move(offsets));
  return out;
}

Result<std::vector<Polyline>> packedRunsArg(const Json& raw, CallBuffers& buffers) {
  if (!raw.is_object() || !raw.contains("xy") || !raw.contains("offsets")) {
    return argumentFault("packed runs are {xy, offsets}");
  }
  const std::vector<double> xy = TSR_TRY(buffers.take<double>(raw["xy"], "xy"));
  const std::vector<std::uint32_t> offsets = TSR_TRY(buffers.take<std::uint32_t>(raw["offsets"], "offsets"));
  // The last offset has to equal the number of points, as 5 does for ten numbers. An empty offsets
  // list is refused, since even zero runs are written with one offset, and the reserve below
  // subtracts one from its size.
  if (offsets.empty() || offsets.front() != 0 || xy.size() % 2 != 0 || offsets.back() != xy.size() / 2) {
    return argumentFault("packed runs need offsets from 0 to their number of points");
  }
  std::vector<Polyline> runs;
  runs.reserve(offsets.size() - 1);
  for (std::size_t i = 0; i + 1 < offsets.size(); ++i) {
    // Equal neighbours are accepted and give a run without points.
    if (offsets[i + 1] < offsets[i]) return argumentFault("packed runs need rising offsets");
    Polyline run;
    run.reserve(offsets[i + 1] - offsets[i]);
    for (std::uint32_t k = offsets[i]; k < offsets[i + 1]; ++k) run.push_back({xy[2 * k], xy[2 * k + 1]});
    runs.push_back(std::move(run));
  }
  return runs;
}


Json seedJson(const plan::SharedSeed& seed, CallBuffers& buffers) {
  auto runs = [&](const std::vector<Polyline>& value) { return packedRunsJson(value, buffers); };
  auto items = [&](const std::vector<PlanItem>& value) {
    // Null tells entriesJson to leave this entry out, so the seed arrives without that key and the
    // rest is unaffected.
    return packable(value) ? packedItemsJson(value, buffers) : Json();
  };
  Json out = jsonRecord(4);
  out["prototypes"] = entriesJson(seed.prototypes, runs);
  out["items"] = entriesJson(seed.items, items);
  out["solos"] = entriesJson(seed.solos, runs);
  out["designTokens"] = seed.designTokens;
  return out;
}

Result<plan::SharedSeed> seedArg(const Json& raw, CallBuffers& buffers) {
  if (!raw.is_object()) return argumentFault("a seed is {prototypes, items, solos, designTokens}");
  // The return type is written out so that the shared pointer and a failure from reading the runs
  // both become the Result entriesArg expects.
  auto runs = [&](const Json& value) -> Result<plan::RunsRef> {
    return std::make_shared<const std::vector<Polyline>>(TSR_TRY(packedRunsArg(value, buffers)));
  };
  auto items = [&](const Json& value) { return packedItemsArg(value, buffers); };
  // An absent member reads as null, which entriesArg takes for an empty list, so a seed may bring
  // only some of its parts.
  auto member = [&](const char* key) { return raw.contains(key) ? raw[key] : Json(); };
  plan::SharedSeed seed;
  seed.prototypes = TSR_TRY(entriesArg<plan::RunsRef>(member("prototypes"), "prototypes", runs));
  seed.items = TSR_TRY(entriesArg<plan::ItemsRef>(member("items"), "items", items));
  seed.solos = TSR_TRY(entriesArg<plan::RunsRef>(member("solos"), "solos", runs));
  const Json tokens = member("designTokens");
  // Tokens follow the same rule: absent or null means none, but a list must hold nothing but
  // texts.
  if (!tokens.is_null()) {
    if (!tokens.is_array()) return argumentFault("the seed's design tokens are a list of texts");
    for (const Json& token : tokens) {
      if (!token.is_string()) return argumentFault("the seed's design tokens are a list of texts");
      seed.designTokens.push_back(token.get<std::string>());
    }
  }
  return seed;
}

}  // namespace tsr::wasm::internal

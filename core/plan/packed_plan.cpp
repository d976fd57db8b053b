/*
 * Converts a stitch plan to flat arrays with a JSON meta record and an owner table, and back
 * again. Packing copies the commands in order, so command i owns xy[2i] and xy[2i + 1]. Unpacking
 * checks the array lengths, the command codes, the meta record and the owner ranges in that order,
 * and answers the first mismatch as an error instead of a plan. Owner ranges are attached last,
 * since they go with the finished shared plan and not into one of its fields set here.
 */
#include "plan/packed_plan.h"

#include <cmath>

namespace tsr::plan {
namespace {

// Indexed by StitchCmd.
constexpr std::uint8_t kCodes[] = {0, 1, 2, 3, 4, 5};

// Every failure raised here shares this prefix, and the tests look for it at the start of the
// message.
Error invalid(const std::string& what) { return Error{.message = "invalid packed plan: " + what, .stage = "worker"}; }

// The type is tested first because get<double>() throws on a value that is not a number. The upper
// bound is the largest 32-bit int, so callers can read the value as int afterwards: 3.0 passes,
// 2.5 and -1 do not.
bool isCount(const Json& value) {
  return value.is_number() && std::isfinite(value.get<double>()) && value.get<double>() >= 0 &&
         value.get<double>() == std::trunc(value.get<double>()) && value.get<double>() <= 2147483647.0;
}

// Looser than isCount, as fractions and negative values pass: a design's minX is often below zero.
// The error names the field, for example "stats.minX".
Result<double> number(const Json& record, const char* key) {
  auto found = record.find(key);
  if (found == record.end() || !found->is_number()) return invalid(std::string("stats.") + key);
  return found->get<double>();
}

}  // namespace

std::uint8_t packedCommandCode(StitchCmd cmd) { return kCodes[static_cast<int>(cmd)]; }

std::optional<StitchCmd> commandOfPackedCode(std::uint8_t code) {
  // 5 is the highest code, kEnd. The cast relies on the enumerators having the values 0 to 5 in
  // the order of kCodes, so a change to either must be made to both or the round trip breaks.
  if (code > 5) return std::nullopt;
  return static_cast<StitchCmd>(code);
}

Json planMetaToJson(const StitchPlan& plan) {
  // A plan without its stitches is built so that they need not be written out as JSON only to be
  // dropped. A field not named here travels with its default value, so a new plan field has to be
  // added to this list.
  Json full = stitchPlanToJson(StitchPlan{.threadOrder = plan.threadOrder,
                                          .stopHints = plan.stopHints,
                                          .stats = plan.stats,
                                          .positionCompensation = plan.positionCompensation,
                                          .notices = plan.notices});
  full.erase("stitches");
  return full;
}

PackedPlan packStitchPlan(const std::shared_ptr<const StitchPlan>& plan) {
  PackedPlan out;
  out.xy.reserve(plan->stitches.size() * 2);
  out.commands.reserve(plan->stitches.size());
  for (const StitchCommand& c : plan->stitches) {
    out.xy.push_back(c.x);
    out.xy.push_back(c.y);
    out.commands.push_back(packedCommandCode(c.cmd));
  }
  out.meta = planMetaToJson(*plan);
  out.owners = ownerRanges(plan);
  return out;
}

// Entries are appended to the plan passed in, and a failure leaves it partly filled, so callers
// must discard it on error. Thread order, stop hints and stats are required; position compensation
// and notices may be absent.
Result<void> readPlanMeta(const Json& meta, StitchPlan& into) {
  if (!meta.is_object()) return invalid("meta");
  auto threads = meta.find("threadOrder");
  if (threads == meta.end() || !threads->is_array()) return invalid("threadOrder");
  for (const Json& entry : *threads) {
    if (!entry.is_object()) return invalid("threadOrder");
    into.threadOrder.push_back(entry);
  }
  auto hints = meta.find("stopHints");
  if (hints == meta.end() || !hints->is_array()) return invalid("stopHints");
  for (const Json& hint : *hints) {
    // Each contains() has to come before its lookup: the record is const, and operator[] on a
    // const object is undefined for a missing key.
    if (!hint.is_object() || !hint.contains("stitchIndex") || !isCount(hint["stitchIndex"]) ||
        !hint.contains("messageKey") || !hint["messageKey"].is_string() || !hint.contains("objectId") ||
        !hint["objectId"].is_string()) {
      return invalid("stopHints");
    }
    StopHint out{hint["stitchIndex"].get<int>(), hint["messageKey"].get<std::string>(), std::nullopt,
                 hint["objectId"].get<std::string>()};
    if (hint.contains("params")) out.params = hint["params"];
    into.stopHints.push_back(std::move(out));
  }
  auto stats = meta.find("stats");
  if (stats == meta.end() || !stats->is_object()) return invalid("stats");
  PlanStats& s = into.stats;
  // The first figure that is absent or not a number ends the read with its error.
  s.stitchCount = static_cast<int>(TSR_TRY(number(*stats, "stitchCount")));
  s.jumpCount = static_cast<int>(TSR_TRY(number(*stats, "jumpCount")));
  s.trimCount = static_cast<int>(TSR_TRY(number(*stats, "trimCount")));
  s.colorChanges = static_cast<int>(TSR_TRY(number(*stats, "colorChanges")));
  s.stops = static_cast<int>(TSR_TRY(number(*stats, "stops")));
  s.minX = TSR_TRY(number(*stats, "minX"));
  s.minY = TSR_TRY(number(*stats, "minY"));
  s.maxX = TSR_TRY(number(*stats, "maxX"));
  s.maxY = TSR_TRY(number(*stats, "maxY"));
  s.threadMm = TSR_TRY(number(*stats, "threadMm"));
  s.estMinutes = TSR_TRY(number(*stats, "estMinutes"));
  if (auto pc = meta.find("positionCompensation"); pc != meta.end()) into.positionCompensation = *pc;
  if (auto notices = meta.find("notices"); notices != meta.end()) {
    if (!notices->is_array()) return invalid("notices");
    for (const Json& n : *notices) {
      if (!n.is_object() || !n.contains("objectId") || !n["objectId"].is_string() || !n.contains("messageKey") ||
          !n["messageKey"].is_string()) {
        return invalid("notices");
      }
      into.notices.push_back(PlanNotice{n["objectId"].get<std::string>(), n["messageKey"].get<std::string>()});
    }
  }
  return {};
}

Result<std::vector<OwnerRange>> ownerRangesFromJson(const Json& raw, std::size_t commandCount) {
  if (!raw.is_array()) return invalid("owners");
  std::vector<OwnerRange> out;
  int previousEnd = 0;
  for (const Json& r : raw) {
    if (!r.is_object() || !r.contains("start") || !isCount(r["start"]) || !r.contains("end") ||
        !isCount(r["end"]) || !r.contains("objectId") || !r["objectId"].is_string()) {
      return invalid("owners");
    }
    OwnerRange range{r["start"].get<int>(), r["end"].get<int>(), r["objectId"].get<std::string>()};
    // Ends are exclusive and ranges ascend without overlapping; gaps and empty ranges are allowed.
    // With 5 commands, 0–2 then 2–5 passes, but 0–3 then 2–5 fails because 2 < 3. The first two
    // tests also ensure the end is not negative before it is cast to an unsigned type.
    if (range.start < previousEnd || range.end < range.start || static_cast<std::size_t>(range.end) > commandCount) {
      return invalid("owners");
    }
    previousEnd = range.end;
    out.push_back(std::move(range));
  }
  return out;
}

Result<std::shared_ptr<const StitchPlan>> unpackStitchPlan(const PackedPlan& packed) {
  // Checked before the loop, which reads two coordinates for each command without further bounds
  // tests.
  if (packed.xy.size() != packed.commands.size() * 2) return invalid("xy and commands differ in length");
  StitchPlan plan;
  plan.stitches.reserve(packed.commands.size());
  for (std::size_t i = 0; i < packed.commands.size(); ++i) {
    const std::optional<StitchCmd> cmd = commandOfPackedCode(packed.commands[i]);
    if (!cmd) return invalid("command code " + std::to_string(packed.commands[i]));
    plan.stitches.push_back(StitchCommand{packed.xy[2 * i], packed.xy[2 * i + 1], *cmd});
  }
  TSR_TRY(readPlanMeta(packed.meta, plan));
  int previousEnd = 0;
  // The same rules as in ownerRangesFromJson, repeated because a PackedPlan can be filled
  // directly, without going through JSON.
  for (const OwnerRange& r : packed.owners) {
    if (r.start < previousEnd || r.end < r.start || static_cast<std::size_t>(r.end) > plan.stitches.size()) {
      return invalid("owners");
    }
    previousEnd = r.end;
  }
  auto out = std::make_shared<const StitchPlan>(std::move(plan));
  if (!packed.owners.empty()) attachOwnerRanges(out, packed.owners);
  return out;
}

}  // namespace tsr::plan

#include "machine/stitch_file.h"

#include <algorithm>
#include <cmath>

#include "common/js_math.h"
#include "common/js_string.h"
#include "machine/dst.h"
#include "machine/exp.h"
#include "machine/jef.h"
#include "machine/pes.h"

namespace tsr::machine {

using plan::StitchCmd;
using plan::StitchPlan;

namespace {

// The same factors as compiled plans use for the thread estimate.
constexpr double kThreadFactor = 1.25 * 1.15;

constexpr const char* kDisplayColours[] = {"#2f6df0", "#e14b3b", "#1f9d55", "#e6a817",
                                           "#8b5cf6", "#0ea5a5", "#d1477a", "#6b7280"};

bool isJumpBy(const MachineRecord& record, int dx, int dy) {
  return record.cmd == StitchCmd::kJump && record.dx == dx && record.dy == dy;
}

bool isTrimTriple(const std::vector<MachineRecord>& records, std::size_t at, bool dstRule) {
  const MachineRecord &a = records[at], &b = records[at + 1], &c = records[at + 2];
  if (isJumpBy(a, 0, 0) && isJumpBy(b, 0, 0) && isJumpBy(c, 0, 0)) return true;
  return dstRule && isJumpBy(a, 2, 2) && isJumpBy(b, -4, -4) && isJumpBy(c, 2, 2);
}

Json threadEntry(std::size_t k, const std::string& hex, const std::string& name) {
  Json entry = jsonRecord(3);
  entry["id"] = "file-" + std::to_string(k);
  entry["hex"] = hex;
  entry["name"] = name;
  return entry;
}

void countCommand(plan::PlanStats& stats, StitchCmd cmd) {
  if (cmd == StitchCmd::kStitch) ++stats.stitchCount;
  if (cmd == StitchCmd::kJump) ++stats.jumpCount;
  if (cmd == StitchCmd::kTrim) ++stats.trimCount;
  if (cmd == StitchCmd::kColorChange) ++stats.colorChanges;
}

}  // namespace

std::optional<std::string> stitchFormatFromName(std::string_view fileName) {
  const std::size_t dot = fileName.rfind('.');
  if (dot == std::string_view::npos) return std::nullopt;
  std::string ext = asciiLower(fileName.substr(dot + 1));
  for (const char* known : {"exp", "dst", "pes", "jef", "tap"}) {
    if (ext == known) return ext;
  }
  return std::nullopt;
}

Json displayThread(std::size_t k) {
  Json entry = jsonRecord(3);
  entry["id"] = "view-" + std::to_string(k);
  entry["hex"] = kDisplayColours[k % 8];
  entry["name"] = "Faden " + std::to_string(k + 1);
  return entry;
}

std::vector<MachineRecord> foldTripleJumps(const std::vector<MachineRecord>& records, std::string_view format) {
  const bool dstRule = format == "dst" || format == "tap";
  std::vector<MachineRecord> out;
  out.reserve(records.size());
  for (std::size_t at = 0; at < records.size();) {
    if (at + 2 < records.size() && isTrimTriple(records, at, dstRule)) {
      out.push_back({StitchCmd::kTrim, 0, 0});
      at += 3;
    } else {
      out.push_back(records[at++]);
    }
  }
  return out;
}

StitchPlan recordsToPlan(const std::vector<MachineRecord>& records, const std::optional<std::vector<Json>>& threads,
                         double machineSpeedSpm) {
  StitchPlan plan;
  plan.stitches.reserve(records.size() + 1);
  plan::PlanStats& stats = plan.stats;
  long long x = 0, y = 0;
  double length = 0;
  bool boxStarted = false;
  for (const MachineRecord& record : records) {
    x += record.dx;
    y += record.dy;
    const plan::StitchCommand command{x / 10.0, y / 10.0, record.cmd};
    if (record.cmd == StitchCmd::kStitch) {
      if (!plan.stitches.empty() && plan.stitches.back().cmd == StitchCmd::kStitch) {
        length += jsHypot(command.x - plan.stitches.back().x, command.y - plan.stitches.back().y);
      }
      if (!boxStarted) {
        stats.minX = stats.maxX = command.x;
        stats.minY = stats.maxY = command.y;
        boxStarted = true;
      }
      stats.minX = std::min(stats.minX, command.x);
      stats.maxX = std::max(stats.maxX, command.x);
      stats.minY = std::min(stats.minY, command.y);
      stats.maxY = std::max(stats.maxY, command.y);
    }
    countCommand(stats, record.cmd);
    plan.stitches.push_back(command);
    if (record.cmd == StitchCmd::kEnd) break;
  }
  if (stats.stitchCount > 0) {
    stats.threadMm = length * kThreadFactor;
    stats.estMinutes = machineSpeedSpm > 0 ? stats.stitchCount / machineSpeedSpm : 0;
  }
  if (!plan.stitches.empty() && plan.stitches.back().cmd != StitchCmd::kEnd) {
    plan.stitches.push_back({x / 10.0, y / 10.0, StitchCmd::kEnd});
  }
  for (std::size_t k = 0; k <= static_cast<std::size_t>(stats.colorChanges); ++k) {
    if (threads && k < threads->size()) {
      Json entry = (*threads)[k];
      if (entry.is_object()) entry["id"] = "file-" + std::to_string(k);
      plan.threadOrder.push_back(std::move(entry));
    } else {
      plan.threadOrder.push_back(displayThread(k));
    }
  }
  return plan;
}

std::optional<std::vector<Json>> infThreadColours(const Bytes& bytes) {
  const std::vector<InfRecord> records = readInfSidecar(bytes);
  if (records.empty()) return std::nullopt;
  std::vector<Json> out;
  out.reserve(records.size());
  for (std::size_t k = 0; k < records.size(); ++k) {
    const InfRecord& r = records[k];
    const std::string brand = jsTrim(r.brand), name = jsTrim(r.name);
    std::string label = brand.empty() ? name : name.empty() ? brand : brand + " " + name;
    if (label.empty()) label = "Faden " + std::to_string(k + 1);
    out.push_back(threadEntry(k, hexText({r.r, r.g, r.b}), label));
  }
  return out;
}

Result<StitchPlan> openStitchFile(std::string_view fileName, const Bytes& bytes, const std::optional<Bytes>& inf,
                                  double machineSpeedSpm) {
  const std::optional<std::string> format = stitchFormatFromName(fileName);
  if (!format) return Error{"Unsupported stitch file: " + std::string(fileName), "open"};
  // Every byte can become a command of the plan, each taking some forty
  // bytes in memory; no machine file comes near this size.
  if (bytes.size() > kMaxStitchFileBytes) {
    return Error{"Stitch file too large (more than 32 MiB): " + std::string(fileName), "open"};
  }
  std::optional<std::vector<Json>> infColours;
  if (inf && inf->size() <= kMaxStitchFileBytes) infColours = infThreadColours(*inf);
  std::vector<MachineRecord> records;
  std::optional<std::vector<Json>> threads = infColours;
  if (*format == "exp") {
    records = readExp(bytes);
  } else if (*format == "dst") {
    records = foldTripleJumps(TSR_TRY(readDst(bytes)).records, "dst");
  } else if (*format == "tap") {
    records = foldTripleJumps(readTap(bytes), "dst");
  } else if (*format == "jef") {
    JefFile file = readJef(bytes);
    records = foldTripleJumps(file.records, "jef");
    threads = std::move(file.threads);
  } else {
    PesFile file = readPes(bytes);
    records = std::move(file.records);
    threads = std::move(file.threads);
  }
  // Each colour block gets a thread record of a few hundred bytes; a file of
  // a few bytes per colour change would otherwise cost a thousand times its size.
  const auto changes = std::count_if(records.begin(), records.end(),
                                     [](const MachineRecord& r) { return r.cmd == StitchCmd::kColorChange; });
  if (changes > kMaxColorChanges) {
    return Error{"Stitch file has too many colour changes (more than 65535): " + std::string(fileName), "open"};
  }
  return recordsToPlan(records, threads, machineSpeedSpm);
}

}  // namespace tsr::machine

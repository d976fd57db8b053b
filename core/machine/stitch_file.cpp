/*
 * Turns the bytes of a machine embroidery file into a stitch plan. openStitchFile picks the format
 * from the file name, checks the size and, for PES, the signature, and lets that format's reader
 * produce relative move records. A result without stitches is examined for damage, triple jumps
 * become trims for DST, TAP and JEF, and the number of colour changes is limited. recordsToPlan
 * then sums the moves into positions, statistics and a thread list. readBackStitchFile takes a
 * shorter path to the same function for VP3 and XXX, with the format passed in.
 */
#include "machine/stitch_file.h"

#include <algorithm>
#include <cmath>

#include "common/js_math.h"
#include "common/js_string.h"
#include "machine/dst.h"
#include "machine/exp.h"
#include "machine/jef.h"
#include "machine/vp3.h"
#include "machine/xxx.h"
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

// Reads three records from at on, so the caller must make sure they exist. The second pattern
// moves by 2, -4 and 2, which sums to 0, so replacing either triple by a trim without movement
// leaves later positions unchanged.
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

// What a file that yields no stitch lacks, when its structure is broken;
// nothing when it is a well-formed file that simply holds no stitches. The
// readers stop quietly at damage, so without this a cut-off or mislabelled
// file would open as an empty design. Offsets are summed in 64 bits: the
// WebAssembly build's size_t has 32, and an offset near 2^32 would wrap.
std::optional<std::string> missingPart(std::string_view format, const Bytes& bytes, const MachineRecords& read) {
  const std::uint64_t size = bytes.size();
  if (bytes.empty()) return "the file is empty";
  if (format == "jef") {
    constexpr std::uint64_t kJefHeader = 116;
    if (size < kJefHeader) return "the header is cut off";
    // The first four bytes give the offset of the stitch data, and two bytes must fit behind it:
    // in a file of 200 bytes an offset of 198 passes and 199 does not.
    if (std::uint64_t{readU32le(bytes, 0)} + 2 > size) return "the stitch data is missing";
  }
  if (format == "pes") {
    if (size < 12) return "the header is cut off";
    constexpr std::uint64_t kPecStitches = 528;
    // The offset stored at byte 8 plus 528 must lie inside the file, with at least one byte there.
    if (std::uint64_t{readU32le(bytes, 8)} + kPecStitches >= size) return "the PEC section is missing";
  }
  // EXP has no end record; every other format closes its records with one,
  // which is all that a well-formed file without stitches holds.
  const bool hasEndRecord = format != "exp";
  // For EXP, running out of bytes between records is a normal end, so only a record cut in the
  // middle counts; for the other formats both do.
  const bool cutShort = read.end == RecordsEnd::kCutRecord || (hasEndRecord && read.end == RecordsEnd::kEndOfBytes);
  if (!cutShort) return std::nullopt;
  if (read.records.empty()) return "no complete stitch record";
  return read.end == RecordsEnd::kCutRecord ? "the last record is cut off" : "the end record is missing";
}

// PES files of every version begin with "#PES"; a PEC file begins with "#PEC".
std::optional<std::string> wrongPesSignature(const Bytes& bytes) {
  auto begins = [&](std::string_view magic) {
    return bytes.size() >= magic.size() && std::equal(magic.begin(), magic.end(), bytes.begin());
  };
  if (begins("#PES")) return std::nullopt;
  if (begins("#PEC")) return "it is a PEC file, not a PES file";
  return bytes.empty() ? "the file is empty" : "the PES signature is missing";
}

Error damaged(std::string_view fileName, const std::string& what) {
  return Error{"Stitch file is damaged: " + std::string(fileName) + " (" + what + ")", "open"};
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

// k counts from zero and the shown name from one. The eight colours repeat, so k = 8 gets the
// first colour again and the name Faden 9.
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
    // A triple is replaced as a whole and the scan goes on behind it: four zero jumps in a row
    // give one trim and one jump.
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
    // Positions are summed as whole tenths of a millimetre and divided only for output, so
    // rounding errors do not build up over a long file.
    x += record.dx;
    y += record.dy;
    const plan::StitchCommand command{x / 10.0, y / 10.0, record.cmd};
    if (record.cmd == StitchCmd::kStitch) {
      // Only a stitch that directly follows another stitch adds length; the way covered by jumps
      // is left out.
      if (!plan.stitches.empty() && plan.stitches.back().cmd == StitchCmd::kStitch) {
        length += jsHypot(command.x - plan.stitches.back().x, command.y - plan.stitches.back().y);
      }
      // The box starts at the first stitch. Starting from zeros would include the origin even if
      // nothing is sewn there.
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
    // The factor is 1.4375, so 1000 mm from stitch to stitch count as 1437.5 mm of thread.
    stats.threadMm = length * kThreadFactor;
    stats.estMinutes = machineSpeedSpm > 0 ? stats.stitchCount / machineSpeedSpm : 0;
  }
  // A plan with commands ends in an end command at the last position; one without commands stays
  // empty.
  if (!plan.stitches.empty() && plan.stitches.back().cmd != StitchCmd::kEnd) {
    plan.stitches.push_back({x / 10.0, y / 10.0, StitchCmd::kEnd});
  }
  // Two colour changes make three blocks, hence the <=. Blocks beyond the given threads get
  // display colours, surplus threads are dropped, and ids are renumbered by block.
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
    // Brand and name are joined by a space when both are given; otherwise the one that is there
    // stands alone.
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
  if (*format == "pes") {
    if (auto wrong = wrongPesSignature(bytes)) return damaged(fileName, *wrong);
  }
  std::optional<std::vector<Json>> infColours;
  // An oversized colour sidecar is ignored instead of failing the stitch file, which then opens
  // without its colours.
  if (inf && inf->size() <= kMaxStitchFileBytes) infColours = infThreadColours(*inf);
  MachineRecords read;
  std::optional<std::vector<Json>> threads = infColours;
  if (*format == "exp") {
    read = readExp(bytes);
  } else if (*format == "dst") {
    DstFile file = TSR_TRY(readDst(bytes));
    read = {std::move(file.records), file.end};
  } else if (*format == "tap") {
    read = readTap(bytes);
  } else if (*format == "jef") {
    JefFile file = readJef(bytes);
    read = {std::move(file.records), file.end};
    threads = std::move(file.threads);
  } else {
    PesFile file = readPes(bytes);
    read = {std::move(file.records), file.end};
    threads = std::move(file.threads);
  }
  const bool anyStitch = std::any_of(read.records.begin(), read.records.end(),
                                     [](const MachineRecord& r) { return r.cmd == StitchCmd::kStitch; });
  // Only a result without a single stitch is examined here, so a file cut off after some stitches
  // can still open with what was read.
  if (!anyStitch) {
    if (auto missing = missingPart(*format, bytes, read)) return damaged(fileName, *missing);
  }
  const bool dstRule = *format == "dst" || *format == "tap";
  // EXP and PES records are taken as read. The move empties read.records, so the checks above must
  // come first. JEF folds only zero jumps, DST and TAP also the pattern of 2, -4 and 2.
  const std::vector<MachineRecord> records =
      *format == "exp" || *format == "pes" ? std::move(read.records) : foldTripleJumps(read.records, dstRule ? "dst" : "jef");
  // Each colour block gets a thread record of a few hundred bytes; a file of
  // a few bytes per colour change would otherwise cost a thousand times its size.
  const auto changes = std::count_if(records.begin(), records.end(),
                                     [](const MachineRecord& r) { return r.cmd == StitchCmd::kColorChange; });
  if (changes > kMaxColorChanges) {
    return Error{"Stitch file has too many colour changes (more than 65535): " + std::string(fileName), "open"};
  }
  return recordsToPlan(records, threads, machineSpeedSpm);
}

namespace {

Result<StitchPlan> planOfRead(std::string_view format, const std::vector<MachineRecord>& records,
                              const std::vector<Json>& threads, RecordsEnd end) {
  const bool anyStitch = std::any_of(records.begin(), records.end(),
                                     [](const MachineRecord& r) { return r.cmd == StitchCmd::kStitch; });
  // Here only a cut record counts as damage; other results without stitches still give a plan. The
  // message carries the format name in place of a file name.
  if (!anyStitch && end == RecordsEnd::kCutRecord) return damaged(format, "the stitch data is cut off");
  const auto changes = std::count_if(records.begin(), records.end(),
                                     [](const MachineRecord& r) { return r.cmd == StitchCmd::kColorChange; });
  if (changes > kMaxColorChanges) return Error{"Stitch file has too many colour changes (more than 65535)", "open"};
  return recordsToPlan(records, threads);
}

}  // namespace

// The format must be exactly vp3 or xxx in lower case. The size is checked before a reader runs.
Result<StitchPlan> readBackStitchFile(std::string_view format, const Bytes& bytes) {
  if (bytes.size() > kMaxStitchFileBytes) return Error{"Stitch file too large (more than 32 MiB)", "open"};
  if (format == "vp3") {
    const Vp3File file = readVp3(bytes);
    return planOfRead(format, file.records, file.threads, file.end);
  }
  if (format == "xxx") {
    const XxxFile file = readXxx(bytes);
    return planOfRead(format, file.records, file.threads, file.end);
  }
  return Error{"Only VP3 and XXX files are read back: " + std::string(format), "open"};
}

}  // namespace tsr::machine

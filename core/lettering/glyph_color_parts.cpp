/*
 * Cuts stitch-font letters into single-colour parts and rearranges those parts so that fewer
 * thread changes are sewn. optimizeGlyphColorParts walks the objects in order, gathers eligible
 * neighbours of one group into runs, and hands each run to orderGlyphColorParts along with the
 * needle position and thread colour the previous run ended on. That function works out which
 * letters must wait for which, picks parts greedily, and falls back to the listed order unless the
 * count of changes drops. Parts hold pointers to the caller's objects, so the objects must outlive
 * the result.
 */
#include "lettering/glyph_color_parts.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <map>

#include "geometry/closest_points.h"
#include "lettering/glyph_placement.h"

namespace tsr::lettering {

using geometry::Box;
using geometry::Point;

namespace {

// A difference in colour counts as a change in both modes; the mode decides when a change also
// counts between parts of equal colour.
enum class CountMode {
  kListed,     // a part of the same object as the one before changes thread there
  kOptimized,  // a part marked preserveChange changes thread there
};

std::string lowerHex(const Json& thread) {
  std::string hex = thread.is_object() && thread.contains("hex") && thread["hex"].is_string()
                        ? thread["hex"].get<std::string>()
                        : std::string();
  // The cast to unsigned char is needed because std::tolower is undefined for negative values.
  for (char& c : hex) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return hex;
}

const Json* glyphOf(const model::ObjectView& object) {
  if (!object.isStitchGlyph()) return nullptr;
  const Json& source = object.raw()["stitchSource"];
  auto glyph = source.find("glyph");
  return glyph != source.end() && glyph->is_object() ? &*glyph : nullptr;
}

// Follows the thread from the start colour through the parts to the end colour; an unset start or
// end colour adds nothing on its side. With neither set, two letters listed as red, blue, red,
// blue give 3 changes, while the order red, red, blue, blue without any preserveChange gives 1 in
// kOptimized mode.
int countChanges(const std::vector<GlyphColorPart>& parts, const GlyphPartEnds& ends, CountMode mode) {
  int changes = 0;
  std::optional<std::string> colour = ends.startColorId;
  const model::ObjectView* previousObject = nullptr;
  for (const GlyphColorPart& part : parts) {
    const bool differs = colour && *colour != part.colorId;
    const bool forced = mode == CountMode::kListed ? part.object == previousObject : part.preserveChange;
    if (differs || forced) ++changes;
    colour = part.colorId;
    previousObject = part.object;
  }
  if (ends.endColorId && colour && *ends.endColorId != *colour) ++changes;
  return changes;
}

bool hasStitch(const GlyphColorPart& part) {
  return std::any_of(part.commands.begin(), part.commands.end(),
                     [](const StitchCommand& c) { return c.cmd == StitchCmd::kStitch; });
}

// The origin returned for a part without stitches is no real position; orderGlyphColorParts rules
// such parts out with hasStitch before it measures any distance.
Point firstStitch(const GlyphColorPart& part) {
  for (const StitchCommand& c : part.commands) {
    if (c.cmd == StitchCmd::kStitch) return {c.x, c.y};
  }
  return {};
}

// Commands other than stitches leave the box alone, so a long jump does not make a letter look as
// if it overlapped its neighbours.
Box stitchBox(const std::vector<GlyphColorPart>& parts) {
  Box box;
  for (const GlyphColorPart& part : parts) {
    for (const StitchCommand& c : part.commands) {
      if (c.cmd == StitchCmd::kStitch) extendBox(box, Point{c.x, c.y});
    }
  }
  return box;
}

// An axis on which the boxes overlap contributes 0. Boxes 3 mm apart in x and 4 mm apart in y give
// 5; touching or crossing boxes give 0.
double boxGap(const Box& a, const Box& b) {
  const double dx = std::max({0.0, a.minX - b.maxX, b.minX - a.maxX});
  const double dy = std::max({0.0, a.minY - b.maxY, b.minY - a.maxY});
  return std::sqrt(dx * dx + dy * dy);
}

// The letter's own outline: the subpaths before its three frame subpaths.
geometry::OutlineTreeRef frameOutline(const model::ObjectView& object) {
  const geometry::PathRef& path = object.path();
  const Json& source = object.raw()["stitchSource"];
  const std::size_t frame = source.contains("frameSubpath") && source["frameSubpath"].is_number_unsigned()
                                ? source["frameSubpath"].get<std::size_t>()
                                : 0;
  geometry::Path outline;
  for (std::size_t i = 0; i < frame && i < path->subpaths.size(); ++i) outline.subpaths.push_back(path->subpaths[i]);
  return pathOutlineTree(outline);
}

std::vector<GlyphColorPart> listedParts(const std::vector<std::vector<GlyphColorPart>>& perObject) {
  std::vector<GlyphColorPart> out;
  for (const auto& parts : perObject) out.insert(out.end(), parts.begin(), parts.end());
  return out;
}

}  // namespace

std::string colorOrderGroupOf(const model::ObjectView& object) {
  if (!object.isStitchGlyph()) return {};
  const Json& source = object.raw()["stitchSource"];
  auto group = source.find("colorOrderGroup");
  return group != source.end() && group->is_string() ? group->get<std::string>() : std::string();
}

// A letter may be split up only if nothing ties its parts together: it must be visible, in manual
// mode, in a named group, and have no stop after it or inside its glyph, because a stop has to
// stay at its place in the sewing order.
bool isColorOrderEligible(const model::ObjectView& object) {
  const Json* glyph = glyphOf(object);
  if (!glyph || colorOrderGroupOf(object).empty() || !object.visible() || object.flags().stopAfter ||
      object.mode() != model::StitchMode::kManual) {
    return false;
  }
  if (auto stitches = glyph->find("stitches"); stitches != glyph->end() && stitches->is_array()) {
    for (const Json& c : *stitches) {
      if (c.is_object() && c.value("cmd", "") == "stop") return false;
    }
  }
  if (auto threads = glyph->find("threads"); threads != glyph->end() && threads->is_array()) {
    // Neighbouring threads with the same hex stand for a change that no difference in colour would
    // reveal, so it could vanish once parts are moved. "#FF0000" and "#ff0000" count as equal, and
    // so do two threads without a hex, as both read as empty.
    for (std::size_t i = 1; i < threads->size(); ++i) {
      if (lowerHex((*threads)[i]) == lowerHex((*threads)[i - 1])) return false;
    }
  }
  return true;
}

Result<std::vector<GlyphColorPart>> glyphColorParts(const model::ObjectView& object) {
  const std::vector<StitchCommand> commands = TSR_TRY(glyphCommands(object));
  const std::vector<std::string> threads = glyphThreadIds(object);
  // Each colour change closes a part, so n changes give n + 1 parts and the first must exist from
  // the start. Two changes in a row leave an empty part between them, which keeps the later parts
  // lined up with their threads.
  std::vector<GlyphColorPart> parts(1);
  for (const StitchCommand& c : commands) {
    if (c.cmd == StitchCmd::kEnd) continue;
    if (c.cmd == StitchCmd::kColorChange) {
      parts.emplace_back();
      continue;
    }
    parts.back().commands.push_back(c);
  }
  if (parts.size() != threads.size()) return std::vector<GlyphColorPart>{};
  for (std::size_t k = 0; k < parts.size(); ++k) {
    parts[k].object = &object;
    parts[k].colorId = threads[k];
    parts[k].index = static_cast<int>(k);
    parts[k].last = k + 1 == parts.size();
  }
  return parts;
}

Result<GlyphPartOrder> orderGlyphColorParts(const std::vector<const model::ObjectView*>& objects,
                                            const GlyphPartEnds& ends) {
  if (objects.size() > kMaxColorOrderLetters) {
    return Error{.message = "stitch colour order group too long: more than " +
                            std::to_string(kMaxColorOrderLetters) + " letters in a row"};
  }
  std::vector<std::vector<GlyphColorPart>> perObject;
  bool improvable = !objects.empty();
  const std::string group = objects.empty() ? std::string() : colorOrderGroupOf(*objects.front());
  for (const model::ObjectView* object : objects) {
    std::vector<GlyphColorPart> parts = TSR_TRY(glyphColorParts(*object));
    // One unsuitable letter keeps the whole run in its listed order, but the loop goes on so that
    // the listing and its count cover the other letters too. A letter whose numbers of parts and
    // threads disagree adds no parts.
    if (parts.empty() || !isColorOrderEligible(*object) || colorOrderGroupOf(*object) != group ||
        !std::all_of(parts.begin(), parts.end(), hasStitch)) {
      improvable = false;
    }
    perObject.push_back(std::move(parts));
  }
  GlyphPartOrder listed{.parts = listedParts(perObject)};
  listed.originalChanges = listed.colorChanges = countChanges(listed.parts, ends, CountMode::kListed);
  if (!improvable) return listed;

  // Part p of object o has the global index start[o] + p; it waits for its
  // predecessor in the object and for the last part of every earlier object
  // it may overlap.
  const std::size_t n = objects.size();
  // With 2, 3 and 2 parts, start becomes 0, 2, 5, 7, so part 1 of object 1 has the global index 3.
  std::vector<int> start(n + 1, 0);
  for (std::size_t o = 0; o < n; ++o) start[o + 1] = start[o] + static_cast<int>(perObject[o].size());
  std::vector<Box> boxes;
  for (const auto& parts : perObject) boxes.push_back(stitchBox(parts));
  std::vector<std::vector<std::size_t>> under(n);  // earlier objects that must be finished first
  int budget = kGlyphDistanceBudget;
  std::vector<geometry::OutlineTreeRef> outlines(n);
  for (std::size_t b = 1; b < n; ++b) {
    for (std::size_t a = 0; a < b; ++a) {
      // The cheap box test settles distant pairs; only close ones spend budget on an outline
      // query. Whenever the distance stays unknown, through a spent budget, a null outline or an
      // incomplete result, the pair keeps its listed order.
      if (boxGap(boxes[a], boxes[b]) > kGlyphOverlapMm) continue;
      bool apart = false;
      if (budget > 0) {
        --budget;
        if (!outlines[a]) outlines[a] = frameOutline(*objects[a]);
        if (!outlines[b]) outlines[b] = frameOutline(*objects[b]);
        if (outlines[a] && outlines[b]) {
          const geometry::ClosestPointsResult gap = closestPoints(*outlines[a], *outlines[b]);
          apart = gap.complete && gap.distance > kGlyphOverlapMm;
        }
      }
      if (!apart) under[b].push_back(a);
    }
  }
  const std::vector<GlyphColorPart>& all = listed.parts;
  std::vector<std::size_t> placedInObject(n, 0);
  // Once a letter's first part is placed, the letters under it are known to be finished, so its
  // later parts wait for nothing but the part before them.
  auto ready = [&](std::size_t o) {
    if (placedInObject[o] >= perObject[o].size()) return false;
    if (placedInObject[o] > 0) return true;
    return std::all_of(under[o].begin(), under[o].end(),
                       [&](std::size_t a) { return placedInObject[a] == perObject[a].size(); });
  };
  std::optional<Point> pen = ends.startAt;
  // Every object has at least one part at this point, so all.front() exists.
  std::string colour = ends.startColorId.value_or(all.front().colorId);
  // Without a known needle position every distance is 0, and ties are then settled by the part
  // index.
  auto penDistance = [&](const GlyphColorPart& part) { return pen ? distance(*pen, firstStitch(part)) : 0.0; };
  std::vector<GlyphColorPart> ordered;
  // Each round places one part, staying with the current thread as long as some ready part uses
  // it. The lowest unfinished object is always ready, because it waits only for lower ones and
  // those are finished, so the loop cannot stall.
  while (ordered.size() < all.size()) {
    std::vector<std::size_t> candidates;  // objects whose next part is ready
    for (std::size_t o = 0; o < n; ++o) {
      if (ready(o)) candidates.push_back(o);
    }
    if (candidates.empty()) break;
    auto partOf = [&](std::size_t o) -> const GlyphColorPart& { return perObject[o][placedInObject[o]]; };
    auto indexOf = [&](std::size_t o) { return start[o] + static_cast<int>(placedInObject[o]); };
    const bool haveColour = std::any_of(candidates.begin(), candidates.end(),
                                        [&](std::size_t o) { return partOf(o).colorId == colour; });
    if (!haveColour) {
      // With no ready part in the current colour, the next colour is the one ready in the most
      // objects, then the one starting nearest the needle, then the one with the lowest index. Two
      // blue parts beat a single red one however near the red is. Indexes are unique, so no tie is
      // left for the map's order to decide.
      std::map<std::string, std::tuple<int, double, int>> tally;  // colour → (count, nearest, smallest index)
      for (std::size_t o : candidates) {
        auto [it, fresh] = tally.try_emplace(partOf(o).colorId, 0, std::numeric_limits<double>::infinity(),
                                             std::numeric_limits<int>::max());
        auto& [count, nearest, smallest] = it->second;
        ++count;
        nearest = std::min(nearest, penDistance(partOf(o)));
        smallest = std::min(smallest, indexOf(o));
      }
      auto better = [](const std::tuple<int, double, int>& a, const std::tuple<int, double, int>& b) {
        if (std::get<0>(a) != std::get<0>(b)) return std::get<0>(a) > std::get<0>(b);
        if (std::get<1>(a) != std::get<1>(b)) return std::get<1>(a) < std::get<1>(b);
        return std::get<2>(a) < std::get<2>(b);
      };
      auto best = tally.begin();
      for (auto it = tally.begin(); it != tally.end(); ++it) {
        if (better(it->second, best->second)) best = it;
      }
      colour = best->first;
    }
    std::optional<std::size_t> chosen;
    for (std::size_t o : candidates) {
      if (partOf(o).colorId != colour) continue;
      if (!chosen || penDistance(partOf(o)) < penDistance(partOf(*chosen)) ||
          (penDistance(partOf(o)) == penDistance(partOf(*chosen)) && indexOf(o) < indexOf(*chosen))) {
        chosen = o;
      }
    }
    const GlyphColorPart& part = partOf(*chosen);
    if (!part.commands.empty()) pen = Point{part.commands.back().x, part.commands.back().y};
    ordered.push_back(part);
    ++placedInObject[*chosen];
  }
  if (ordered.size() != all.size()) return listed;
  const int changes = countChanges(ordered, ends, CountMode::kOptimized);
  // An equal count also returns the listed order, so parts are moved only when that saves at least
  // one change.
  if (changes >= listed.originalChanges) return listed;
  return GlyphPartOrder{std::move(ordered), listed.originalChanges, changes, true};
}

Result<GlyphPartOrder> optimizeGlyphColorParts(const std::vector<const model::ObjectView*>& objects,
                                               const GlyphPartEnds& ends) {
  GlyphPartOrder out;
  GlyphPartEnds at{ends.startAt, ends.startColorId, std::nullopt};
  std::vector<GlyphColorPart> listedAll;
  for (std::size_t i = 0; i < objects.size();) {
    std::size_t j = i + 1;
    const std::string group = colorOrderGroupOf(*objects[i]);
    // An ineligible object becomes a run of its own and ends the run before it; letters on either
    // side of it are never ordered together.
    if (isColorOrderEligible(*objects[i])) {
      while (j < objects.size() && isColorOrderEligible(*objects[j]) && colorOrderGroupOf(*objects[j]) == group) ++j;
    }
    const std::vector<const model::ObjectView*> run(objects.begin() + static_cast<long>(i),
                                                    objects.begin() + static_cast<long>(j));
    const bool lastRun = j == objects.size();
    // For any run but the last, the change into the following run is left out here and counted by
    // that run, through its start colour.
    at.endColorId = lastRun ? ends.endColorId : std::nullopt;
    GlyphPartOrder order = TSR_TRY(orderGlyphColorParts(run, at));
    std::vector<GlyphColorPart> listed;
    for (const model::ObjectView* object : run) {
      std::vector<GlyphColorPart> parts = TSR_TRY(glyphColorParts(*object));
      listed.insert(listed.end(), parts.begin(), parts.end());
    }
    listedAll.insert(listedAll.end(), listed.begin(), listed.end());
    if (order.optimized) {
      out.optimized = true;
    } else {
      // Parts of one letter in a run left as listed keep their changes even when both map to the
      // same palette colour. With the flag set, counting in kOptimized mode gives the same result
      // for such a run as kListed does.
      for (std::size_t k = 0; k < order.parts.size(); ++k) {
        order.parts[k].preserveChange = k > 0 && order.parts[k].object == order.parts[k - 1].object;
      }
    }
    for (GlyphColorPart& part : order.parts) {
      // A part without commands leaves the needle where it was but still sets the thread colour
      // for the next run.
      if (!part.commands.empty()) at.startAt = Point{part.commands.back().x, part.commands.back().y};
      at.startColorId = part.colorId;
      out.parts.push_back(std::move(part));
    }
    i = j;
  }
  // Both totals are counted afresh over the whole list. Summing the runs' originalChanges could be
  // off, because each run was measured from the colour that the reordered run before it ended on,
  // not from the listed one.
  out.originalChanges = countChanges(listedAll, ends, CountMode::kListed);
  out.colorChanges = countChanges(out.parts, ends, CountMode::kOptimized);
  return out;
}

}  // namespace tsr::lettering

// Live symmetry in a project: the axes (`symmetryAxes`), the links that tie
// source objects to an axis (`symmetryLinks`) and the `symmetry` reference
// of every member. A copy link keeps, for each source, one copy per variant
// of its axis and rebuilds them from the source; edits of any member are
// carried back to its source by propagateSymmetry.
//
//   Json linked = TSR_TRY(linkSymmetry(project, "axis-1", {"a"}, uuids));
//   Json after = TSR_TRY(propagateSymmetry(before, edited, uuids));
//
// Editing failures carry a message key ("symmetry.missingAxis",
// "symmetry.unsupported", "symmetry.tooLarge", "symmetry.conflict",
// "symmetry.dissolveFirst", "symmetry.invalidAxis", …) in the stage
// "symmetry"; the reader's failures are English.
#pragma once

#include <string>
#include <vector>

#include "common/js_json.h"
#include "common/result.h"
#include "common/uuid.h"
#include "geometry/symmetry.h"

namespace tsr::model {

inline constexpr std::string_view kSymmetryStage = "symmetry";
inline constexpr std::size_t kMaxSymmetryAxes = 256;
inline constexpr std::size_t kMaxSymmetryLinks = 4096;
inline constexpr std::size_t kMaxSymmetryInstances = 10'000;
inline constexpr std::size_t kMaxLinkSources = 10'000;

// 1 to 512 characters and not a name JavaScript objects reserve.
bool isValidRegistryId(const Json* id);

// The axis record of the registry as a transform input.
geometry::SymmetryAxis symmetryAxisOf(const Json& axis);

// Whether an object may become the source of a copy link; `ignoreMember`
// leaves its own symmetry reference and lock out of the test (the reader
// and the edit check of a member).
enum class MemberTest {
  kStrict,        // as the object stands
  kIgnoreMember,  // its symmetry and lock do not count
};
bool isEligibleSource(const Json& object, const Json& project, MemberTest test = MemberTest::kStrict);

std::vector<std::string> symmetrySelection(const Json& project, const std::vector<std::string>& ids);

Result<Json> linkSymmetry(const Json& project, const std::string& axisId, const std::vector<std::string>& ids,
                          UuidSource& uuids);
Result<Json> regenerateCopyLink(const Json& project, const Json& link, UuidSource& uuids);
Result<Json> unlinkSymmetry(const Json& project, const std::vector<std::string>& linkIds);
Result<Json> retainSymmetrySelection(const Json& project, const std::vector<std::string>& ids);
Result<Json> editSymmetryAxis(const Json& project, const std::string& axisId, const Json& changes);
Result<Json> deleteSymmetryAxis(const Json& project, const std::string& axisId);
Result<Json> syncSymmetryOfGradientPartners(const Json& project);
Result<Json> propagateSymmetry(const Json& before, const Json& after, UuidSource& uuids);

// Joined links: the components of one source united with its variants.
Result<Json> createJoinedSymmetry(const Json& project, const std::string& axisId, const std::vector<std::string>& ids,
                                  int sector, UuidSource& uuids);
Result<Json> rebuildJoinedLink(const Json& project, const Json& link, UuidSource& uuids);
Result<Json> editJoinedSource(const Json& project, const std::string& linkId, const Json& path, UuidSource& uuids);
Result<Json> reconcileJoinedLink(const Json& before, const Json& after, const Json& link, bool axisMoved,
                                 UuidSource& uuids);

// Preview copies of an object joined in sector k, one per component (a
// fill with a gradient followed by its partner); ids "joined-preview-<n>".
Result<Json> joinedPreviewObjects(const Json& object, const geometry::SymmetryAxis& axis, int sector);

// How far a stored member of a joined link may lie from what a rebuild makes
// of it (paths and params), so that a file saved before a change of the
// boolean engine still opens; such members are taken as rebuilt.
inline constexpr double kJoinedRebuildToleranceMm = 0.01;

// The reader's last check: every joined link's members are what a rebuild
// makes of it (within kJoinedRebuildToleranceMm, when the answer holds them
// as rebuilt). Fails with "inconsistent joined symmetry geometry" or
// "inconsistent joined symmetry gradient".
Result<Json> checkJoinedSymmetryConsistency(const Json& project);

// A copy made by paste or duplication, and the object it copies as the
// clipboard holds it.
struct CopiedObject {
  Json original;
  std::string copyId;
};

enum class LinkCopies {
  kYes,  // copy links whose members were all copied are made again
  kNo,   // every copy stands alone (grid and row duplicates)
};

// The copies (already in the project) as plain objects: symmetry references
// cleared, placements carried by each copy's move from its original, and a
// shape generator of their own for copies of shape objects. With kYes, a
// copy link of `data` (the source project's symmetryAxes, symmetryLinks and
// shapeGenerators) whose sources and all 2·count members per source were
// copied is made again on its axis carried by the move of its first source:
// on the project's equal axis (same count, centre within 1e-7, angle equal
// modulo 180° within 1e-7), or on a copy of it when the project has no axis
// at all; otherwise its copies stay plain. A joined link all of whose
// members were copied, their components covering every variant, is made
// again the same way on the axis carried by the move of its components
// together: its source moved and given the first component's colour,
// parameters and group under a new id, a shape generator of its own, its
// wedge found again on that axis, and its components rebuilt from it.
Result<Json> relinkSymmetryCopies(const Json& project, const Json& data, const std::vector<CopiedObject>& copies,
                                  LinkCopies linkCopies, UuidSource& uuids);

// Points of a stroke kept inside sector k of the axis.
std::vector<geometry::Point> clampStrokeToSector(const std::vector<geometry::Point>& points,
                                                 const geometry::SymmetryAxis& axis, int k, double minDist = 0);

// The reader's check of the registry against the file's raw project; the
// answer is the project with the registry stored normalised. Fails with the
// English messages of the file format.
Result<Json> validateSymmetryRegistry(const Json& project, const Json& rawProject, double version);

// Values equal within tol: numbers closer than tol, records with the same
// keys (in any order), lists element by element.
bool registryEqual(const Json& a, const Json& b, double tol = 1e-7);

}  // namespace tsr::model

// The arguments of one operation call. A call through the record table
// names its records by number: an argument that crossed as a record is
// that record as the table keeps it, read in once (JSON, parsed path,
// object and project views) and shared by every later call that names it.
// Native callers and tests hand plain JSON lists, which convert.
//
//   Result<Json> runFlatten(const CallArgs& a, OperationContext& c) {
//     const PathRef path = TSR_TRY(a.path(0));     // parsed once per record
//     const model::ObjectViewRef object = a.object(1);
//     const Json& tolerance = a[2];
//   }
//
// The record markers: an answer may stand for a record the table holds by
// recordMarker(n) (a JSON binary value, which no JSON text can make), so an
// operation keeps a record as it is without copying it; the table answers
// it as "same".
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "common/js_json.h"
#include "common/result.h"
#include "geometry/path.h"
#include "model/object_view.h"
#include "model/project.h"
#include "model/project_view.h"

namespace tsr::wasm {

using RecordNumber = std::int64_t;

// What the table knows of one record an argument crossed as.
class RecordSource {
 public:
  virtual ~RecordSource() = default;
  virtual bool holds(RecordNumber n) const = 0;
  // The record with every numbered part in place.
  virtual std::shared_ptr<const Json> value(RecordNumber n) const = 0;
  virtual Result<geometry::PathRef> path(RecordNumber n) const = 0;
  virtual model::ObjectViewRef object(RecordNumber n) const = 0;
  virtual std::shared_ptr<const model::ProjectView> project(RecordNumber n) const = 0;
  // The project record n read member by member (objects known normalised
  // stand as their record markers).
  virtual std::unique_ptr<model::ProjectSource> projectSource(RecordNumber n) const = 0;
  virtual bool normalizedProject(RecordNumber n) const = 0;
  // A plain argument in wire form with its records in place.
  virtual Json decode(const Json& wire) const = 0;
};

class CallArgs {
 public:
  // Plain arguments: a JSON list, which must outlive this.
  CallArgs(const Json& list);  // NOLINT(google-explicit-constructor): native callers pass lists
  // The arguments of a call through the table, in wire form.
  CallArgs(const Json& wireList, const RecordSource& records);

  std::size_t size() const { return m_slots.size(); }
  // Argument i as JSON (null past the end).
  const Json& operator[](std::size_t i) const;

  // The record argument i crossed as, or 0 for a plain value.
  RecordNumber number(std::size_t i) const { return i < m_slots.size() ? m_slots[i].number : 0; }
  // Argument i as a path, a design object, a project: each made once per
  // record the table holds (per call for plain arguments).
  Result<geometry::PathRef> path(std::size_t i) const;
  model::ObjectViewRef object(std::size_t i) const;
  std::shared_ptr<const model::ProjectView> project(std::size_t i) const;
  std::unique_ptr<model::ProjectSource> projectSource(std::size_t i) const;
  // Whether argument i is a project the normaliser answered before.
  bool isNormalizedProject(std::size_t i) const;
  // The view of record n of the table (a record marker's), or null.
  model::ObjectViewRef recordObject(RecordNumber n) const;

 private:
  struct Slot {
    const Json* wire = nullptr;
    RecordNumber number = 0;
    // Read in on first use.
    mutable std::shared_ptr<const Json> value{};
    mutable model::ObjectViewRef object{};
  };

  const RecordSource* m_records = nullptr;
  std::vector<Slot> m_slots;
};

// The i-th argument of a call, or null when the call has fewer.
inline const Json& arg(const CallArgs& args, std::size_t i) { return args[i]; }
// The i-th argument when it is text; empty otherwise.
std::string textArg(const CallArgs& args, std::size_t i);

// A record the table holds, standing in an answer for itself.
Json recordMarker(RecordNumber n);
bool isRecordMarker(const Json& value);
RecordNumber recordMarkerNumber(const Json& marker);

}  // namespace tsr::wasm

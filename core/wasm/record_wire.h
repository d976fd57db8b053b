// Records crossing between the interface and core, numbered by identity.
//
// The interface's records are immutable and numbered per object (a
// WeakMap). A record crosses once, under its number; core keeps it, and
// later calls send only the number. Answers do the same the other way: a
// record of the answer equal to the argument's record at the same place is
// sent back as that record's number ("same"), anything else as a new record
// under a new number. The interface therefore rebuilds its result sharing
// every unchanged record, which keeps its identity checks (dirty state,
// plan caches) meaningful, and an edit costs a crossing of what changed.
//
// Wire form (JSON text). At any place where a record (object or list) may
// stand:
//   {"\u0000r": n}                     the record numbered n, known to core
//   {"\u0000n": n, "\u0000v": value}   a new record, numbered n from now on
//   {"\u0000b": i}                     attachment i of the call (buffers.h)
// An ordinary member key that begins with U+0000 is sent with one more
// U+0000 in front, so no record of the design can pass for a marker. The
// interface numbers its records with positive numbers, core with negative.
// A value that holds an attachment is never numbered, on either side: it
// crosses whole, so no record kept between calls names another call's
// attachments.
//
// A call either succeeds and keeps every record it brought and made, or
// fails and keeps nothing: the table is never left half-changed.
//
// Records are kept shared and read in once: each entry holds its wire
// content and, made on first use, its parsed path, its object view and its
// project view (wasm/call_args.h hands them to the operations). A record
// sent once is therefore parsed once, a compile after a one-object edit
// parses that object alone, and the caches keyed by these records (path
// flattening, fill outlines, ...) answer across calls. Releasing a record
// frees what was read of it.
//
//   RecordTable table;
//   CallAnswer answer = table.call("normalizeProject", R"({"args":[...]})");
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "common/js_json.h"
#include "common/result.h"
#include "common/uuid.h"
#include "wasm/buffers.h"
#include "wasm/call_args.h"

namespace tsr::wasm {

// Records are numbered down to this depth below each argument and answer
// root (project, objects, object, path): deeper values cross inside them.
inline constexpr int kNumberedDepth = 3;

struct CallAnswer {
  bool ok = false;
  std::string text;             // the answer in wire form, when ok
  Error error;                  // when not ok
  std::vector<Buffer> buffers;  // the attachments the answer names, when ok
};

class RecordTable {
 public:
  explicit RecordTable(std::unique_ptr<UuidSource> uuids = std::make_unique<RandomUuidSource>());

  // Runs operation op. request: {"args": [wire values], "release":
  // [numbers]?}; released numbers are records the interface no longer
  // holds. buffers are the request's attachments (none when null).
  CallAnswer call(std::string_view op, std::string_view request, RequestBuffers* buffers = nullptr);

  void setUuidSource(std::unique_ptr<UuidSource> uuids) { m_uuids = std::move(uuids); }

  std::size_t size() const { return m_records.size(); }
  bool holds(RecordNumber number) const { return m_records.count(number) != 0; }
  // The path the table read of record n, or null while it has read none.
  geometry::PathRef keptPath(RecordNumber number) const;

  // One record as the table keeps it (wasm/internal/record_session.h).
  struct Entry;

 private:
  std::unordered_map<RecordNumber, std::shared_ptr<Entry>> m_records;
  RecordNumber m_nextNumber = -1;
  std::unique_ptr<UuidSource> m_uuids;
};

}  // namespace tsr::wasm

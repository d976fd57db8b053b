// One call's view of the record table: the records it reads, those it
// brings or makes (kept only when the call succeeds), and the forms read
// in from them, which the table keeps with its records.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "common/js_json.h"
#include "common/result.h"
#include "wasm/call_args.h"
#include "wasm/record_wire.h"

namespace tsr::wasm {

struct RecordTable::Entry {
  // The wire form with every numbered part as {"\u0000r": n} and member
  // keys as they cross (a design key beginning with U+0000 has one more).
  std::shared_ptr<const Json> content;
  // Wire levels below the record, its records' included.
  int height = 0;
  // No numbered part and no escaped key: the content is the record itself.
  bool plain = false;
  // What core has seen this record to be: answers of the normalisers,
  // which need not run again over the same record.
  bool normalizedObject = false;
  bool normalizedProject = false;
  // Read in on first use, kept while the record is.
  geometry::PathRef path{};
  model::ObjectViewRef object{};
  std::shared_ptr<const model::ProjectView> project{};
};

namespace internal {

inline const std::string kRefKey("\0r", 2);
inline const std::string kNumberKey("\0n", 2);
inline const std::string kValueKey("\0v", 2);
inline const std::string kBufferKey("\0b", 2);

using Records = std::unordered_map<RecordNumber, std::shared_ptr<RecordTable::Entry>>;

inline Error wireError(std::string message) { return Error{.message = std::move(message), .stage = "facade"}; }

// {"\u0000r": n}, as the table keeps a numbered part.
bool isRef(const Json& value);
RecordNumber refNumber(const Json& ref);

// The wire form with every new-record marker turned into a reference.
Json collapse(const Json& wire);

class Session final : public RecordSource {
 public:
  using Entry = RecordTable::Entry;

  Session(const Records& records, RecordNumber nextNumber) : m_records(records), nextNumber(nextNumber) {}

  const Entry* find(RecordNumber n) const { return entry(n); }
  // Takes a record in under n (content in collapsed form).
  void add(RecordNumber n, Json content);
  // Sets a flag on record n, which lands in the table when the call does.
  void mark(RecordNumber n, bool Entry::*flag);

  // Whether an answer value is the record content says (same members in
  // the same order, records compared by number where both are numbered).
  bool sameAs(const Json& answer, const Json& content) const;

  bool holds(RecordNumber n) const override { return entry(n) != nullptr; }
  std::shared_ptr<const Json> value(RecordNumber n) const override;
  Result<geometry::PathRef> path(RecordNumber n) const override;
  model::ObjectViewRef object(RecordNumber n) const override;
  std::shared_ptr<const model::ProjectView> project(RecordNumber n) const override;
  std::unique_ptr<model::ProjectSource> projectSource(RecordNumber n) const override;
  bool normalizedProject(RecordNumber n) const override;
  bool normalizedObject(RecordNumber n) const;
  Json decode(const Json& wire) const override;

  // The content expanded: records in place, keys as the design has them.
  Json expand(const Json& content) const;

  Records added;
  RecordNumber nextNumber;
  std::unordered_map<const void*, RecordNumber> answerNumbers;
  // Attachments the request brought, and the markers read and written so
  // far: a record whose crossing met one is not numbered.
  std::size_t bufferCount = 0;
  std::size_t requestMarkers = 0;
  std::size_t answerMarkers = 0;

 private:
  Entry* entry(RecordNumber n) const;
  bool sameContent(const Json& a, const Json& b) const;

  const Records& m_records;
};

}  // namespace internal
}  // namespace tsr::wasm

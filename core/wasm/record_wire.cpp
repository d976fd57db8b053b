#include "wasm/record_wire.h"

#include "wasm/operations.h"

namespace tsr::wasm {
namespace {

const std::string kRefKey("\0r", 2);
const std::string kNumberKey("\0n", 2);
const std::string kValueKey("\0v", 2);

using Stored = RecordTable::Stored;
using Records = std::unordered_map<RecordNumber, Stored>;

Error wireError(std::string message) {
  return Error{.message = std::move(message), .stage = "facade"};
}

// The container of an object or list: a Json value moves when its parent
// is built, its container does not.
const void* nodeOf(const Json& value) {
  if (value.is_object()) return value.get_ptr<const Json::object_t*>();
  if (value.is_array()) return value.get_ptr<const Json::array_t*>();
  return nullptr;
}

bool isMarkerKey(const std::string& key) { return !key.empty() && key[0] == '\0'; }

std::optional<RecordNumber> numberIn(const Json& value) {
  if (!value.is_number_integer()) return std::nullopt;
  return value.get<RecordNumber>();
}

// One call's view of the table: what it read, what it will add.
struct Session {
  const Records& records;
  Records added;
  std::unordered_map<const void*, RecordNumber> inputNumbers;
  std::unordered_map<const void*, RecordNumber> answerNumbers;
  RecordNumber nextNumber;
  // Attachments the request brought, and the markers read and written so
  // far: a record whose crossing met one is not numbered.
  std::size_t bufferCount = 0;
  std::size_t requestMarkers = 0;
  std::size_t answerMarkers = 0;

  const Stored* find(RecordNumber n) const {
    if (auto found = added.find(n); found != added.end()) return &found->second;
    if (auto found = records.find(n); found != records.end()) return &found->second;
    return nullptr;
  }
};

// The wire form with every new-record marker turned into a reference, as
// the table keeps a record.
Json collapse(const Json& wire) {
  if (wire.is_array()) {
    Json out = Json::array();
    for (const Json& item : wire) out.push_back(collapse(item));
    return out;
  }
  if (!wire.is_object()) return wire;
  if (wire.contains(kNumberKey)) return Json{{kRefKey, wire[kNumberKey]}};
  Json out = jsonRecord(wire.size());
  for (const auto& [key, item] : wire.items()) out[key] = collapse(item);
  return out;
}

Result<Json> decode(const Json& wire, Session& session, int depth);

// Decodes wire into target, its place in the parent.
Result<void> decodeInto(Json& target, const Json& wire, Session& session, int depth) {
  Result<Json> value = decode(wire, session, depth);
  if (value.isError()) return value.releaseError();
  target = value.releaseValue();
  return {};
}

Result<Json> decodeBufferMarker(const Json& index, std::size_t members, Session& session) {
  auto n = numberIn(index);
  if (!n || *n < 0 || members != 1) return wireError("invalid attachment marker " + index.dump());
  if (static_cast<std::uint64_t>(*n) >= session.bufferCount) {
    return wireError("attachment " + std::to_string(*n) + " is out of range: the request brought " +
                     std::to_string(session.bufferCount));
  }
  ++session.requestMarkers;
  return bufferMarker(static_cast<std::size_t>(*n));
}

Result<Json> decodeObject(const Json& wire, Session& session, int depth) {
  if (auto marker = wire.find(kBufferKey); marker != wire.end()) {
    return decodeBufferMarker(*marker, wire.size(), session);
  }
  if (auto ref = wire.find(kRefKey); ref != wire.end()) {
    auto n = numberIn(*ref);
    const Stored* stored = n ? session.find(*n) : nullptr;
    if (!stored || wire.size() != 1) return wireError("unknown record number " + ref->dump());
    Json value;
    if (Result<void> read = decodeInto(value, stored->content, session, depth + 1); read.isError()) {
      return read.releaseError();
    }
    return value;
  }
  if (auto number = wire.find(kNumberKey); number != wire.end()) {
    auto n = numberIn(*number);
    auto content = wire.find(kValueKey);
    if (!n || *n <= 0 || content == wire.end() || wire.size() != 2 || session.find(*n)) {
      return wireError("invalid new record " + number->dump());
    }
    const std::size_t markersBefore = session.requestMarkers;
    Json value;
    if (Result<void> read = decodeInto(value, *content, session, depth + 1); read.isError()) {
      return read.releaseError();
    }
    if (session.requestMarkers != markersBefore) return wireError("a numbered record cannot hold an attachment");
    if (value.is_object() || value.is_array()) session.added[*n] = Stored{collapse(*content)};
    return value;
  }
  Json out = jsonRecord(wire.size());
  for (const auto& [key, item] : wire.items()) {
    if (isMarkerKey(key) && (key.size() < 2 || key[1] != '\0')) {
      return wireError("unknown marker in record");
    }
    Json& target = out[isMarkerKey(key) ? key.substr(1) : key];
    if (Result<void> read = decodeInto(target, item, session, depth + 1); read.isError()) {
      return read.releaseError();
    }
  }
  return out;
}

// Depth counts wire levels, references included, so a chain of records
// that refer to each other cannot recurse without bound.
constexpr int kMaxDecodeDepth = 256;

Result<Json> decode(const Json& wire, Session& session, int depth) {
  if (depth > kMaxDecodeDepth) return wireError("records nest too deeply");
  if (wire.is_object()) return decodeObject(wire, session, depth);
  if (wire.is_array()) {
    Json out = Json::array();
    for (const Json& item : wire) {
      out.push_back(Json());
      if (Result<void> read = decodeInto(out.back(), item, session, depth + 1); read.isError()) {
        return read.releaseError();
      }
    }
    return out;
  }
  return wire;
}

// Registers the number of every numbered record of a decoded value, once
// the value is complete: its containers no longer move (an ordered_json
// object copies its members while it grows).
void registerNumbers(const Json& value, const Json& wire, Session& session, int depth) {
  if (depth > kMaxDecodeDepth || !(value.is_object() || value.is_array())) return;
  const Json* content = &wire;
  if (wire.is_object()) {
    RecordNumber n = 0;
    if (auto ref = wire.find(kRefKey); ref != wire.end()) {
      n = ref->get<RecordNumber>();
      content = &session.find(n)->content;
    } else if (auto number = wire.find(kNumberKey); number != wire.end()) {
      n = number->get<RecordNumber>();
      content = &wire[kValueKey];
    }
    if (n != 0) {
      session.inputNumbers[nodeOf(value)] = n;
      registerNumbers(value, *content, session, depth + 1);
      return;
    }
  }
  if (value.is_array() && content->is_array()) {
    for (std::size_t i = 0; i < value.size() && i < content->size(); ++i) {
      registerNumbers(value[i], (*content)[i], session, depth + 1);
    }
  } else if (value.is_object() && content->is_object()) {
    for (const auto& [key, item] : content->items()) {
      auto found = value.find(isMarkerKey(key) ? key.substr(1) : key);
      if (found != value.end()) registerNumbers(*found, item, session, depth + 1);
    }
  }
}

// An attachment of the answer as it stands in wire text.
Json wireBufferMarker(const Json& marker, Session& session) {
  ++session.answerMarkers;
  return Json{{kBufferKey, marker.get_binary().subtype()}};
}

// A plain value in wire form: member keys that begin with U+0000 escaped.
Json escapeKeys(const Json& value, Session& session) {
  if (isBufferMarker(value)) return wireBufferMarker(value, session);
  if (value.is_array()) {
    Json out = Json::array();
    for (const Json& item : value) out.push_back(escapeKeys(item, session));
    return out;
  }
  if (!value.is_object()) return value;
  Json out = jsonRecord(value.size());
  for (const auto& [key, item] : value.items()) {
    out[isMarkerKey(key) ? std::string(1, '\0') + key : key] = escapeKeys(item, session);
  }
  return out;
}

const Json* counterpart(const Json* input, const Json& answer, const std::string* key,
                        std::size_t index) {
  if (!input) return nullptr;
  if (key) {
    if (!input->is_object()) return nullptr;
    auto found = input->find(*key);
    return found == input->end() ? nullptr : &*found;
  }
  (void)answer;
  return input->is_array() && index < input->size() ? &(*input)[index] : nullptr;
}

// An answer record that is an argument's record: its numbered parts are
// the argument's parts, which matters for marking checked objects.
void registerSame(const Json& answer, const Json& input, int depth, Session& session) {
  if (depth > kNumberedDepth) return;
  if (auto known = session.inputNumbers.find(nodeOf(input)); known != session.inputNumbers.end()) {
    session.answerNumbers[nodeOf(answer)] = known->second;
  }
  if (answer.is_array() && input.is_array()) {
    for (std::size_t i = 0; i < answer.size() && i < input.size(); ++i) {
      registerSame(answer[i], input[i], depth + 1, session);
    }
  } else if (answer.is_object() && input.is_object()) {
    for (const auto& [key, item] : answer.items()) {
      if (auto found = input.find(key); found != input.end()) registerSame(item, *found, depth + 1, session);
    }
  }
}

// The answer in wire form: a record equal to its counterpart in the
// argument (same place) is that record's number, any other record down to
// kNumberedDepth is new under a fresh number, unless it holds an
// attachment.
Json encode(const Json& answer, const Json* input, int depth, Session& session) {
  if (isBufferMarker(answer)) return wireBufferMarker(answer, session);
  const void* node = nodeOf(answer);
  if (!node || depth > kNumberedDepth) return escapeKeys(answer, session);
  if (input) {
    auto known = session.inputNumbers.find(nodeOf(*input));
    if (known != session.inputNumbers.end() && *input == answer) {
      registerSame(answer, *input, depth, session);
      return Json{{kRefKey, known->second}};
    }
  }
  const std::size_t markersBefore = session.answerMarkers;
  Json content;
  if (answer.is_array()) {
    content = Json::array();
    for (std::size_t i = 0; i < answer.size(); ++i) {
      content.push_back(encode(answer[i], counterpart(input, answer, nullptr, i), depth + 1, session));
    }
  } else {
    content = jsonRecord(answer.size());
    for (const auto& [key, item] : answer.items()) {
      const std::string wireKey = isMarkerKey(key) ? std::string(1, '\0') + key : key;
      content[wireKey] = encode(item, counterpart(input, answer, &key, 0), depth + 1, session);
    }
  }
  if (session.answerMarkers != markersBefore) return content;
  const RecordNumber n = session.nextNumber--;
  session.answerNumbers[node] = n;
  session.added[n] = Stored{collapse(content)};
  return Json{{kNumberKey, n}, {kValueKey, std::move(content)}};
}

class SessionKnownObjects final : public model::KnownObjects {
 public:
  explicit SessionKnownObjects(const Session& session) : m_session(session) {}
  bool isNormalizedObject(const Json& raw) const override {
    auto found = m_session.inputNumbers.find(nodeOf(raw));
    if (found == m_session.inputNumbers.end()) return false;
    const Stored* stored = m_session.find(found->second);
    return stored && stored->normalizedObject;
  }

 private:
  const Session& m_session;
};

void markNormalized(const Json& record, Session& session, bool Stored::*flag) {
  auto found = session.answerNumbers.find(nodeOf(record));
  if (found == session.answerNumbers.end()) return;
  if (auto added = session.added.find(found->second); added != session.added.end()) {
    added->second.*flag = true;
  } else {
    // Already in the table: recorded as added so the flag lands on commit.
    Stored copy = *session.find(found->second);
    copy.*flag = true;
    session.added[found->second] = std::move(copy);
  }
}

void markAnswerRecords(const Operation& op, const Json& answer, Session& session) {
  if (op.records == AnswerRecords::kDesignObject) markNormalized(answer, session, &Stored::normalizedObject);
  if (op.records == AnswerRecords::kProjectObjects && answer.is_object() && answer.contains("objects")) {
    markNormalized(answer, session, &Stored::normalizedProject);
    for (const Json& object : answer["objects"]) {
      markNormalized(object, session, &Stored::normalizedObject);
    }
  }
}

// A normaliser asked about a record it returned before answers "same"
// without reading it. normalizeProject only without a fallback name: the
// name rule may replace a stored "Neues Design" by the file's name.
std::optional<RecordNumber> sameWithoutWork(const Operation& op, const Json& wireArgs,
                                            const Records& records) {
  if (wireArgs.empty() || !wireArgs[0].is_object() || wireArgs[0].size() != 1) return std::nullopt;
  auto ref = wireArgs[0].find(kRefKey);
  if (ref == wireArgs[0].end()) return std::nullopt;
  auto n = numberIn(*ref);
  auto stored = n ? records.find(*n) : records.end();
  if (stored == records.end()) return std::nullopt;
  if (op.name == "normalizeProject" && stored->second.normalizedProject) {
    const bool noFallback = wireArgs.size() < 2 || wireArgs[1].is_null() ||
                            (wireArgs[1].is_string() && wireArgs[1].get<std::string>().empty());
    if (noFallback) return n;
  }
  if (op.name == "validateDesignObject" && stored->second.normalizedObject) return n;
  return std::nullopt;
}

}  // namespace

RecordTable::RecordTable(std::unique_ptr<UuidSource> uuids) : m_uuids(std::move(uuids)) {}

CallAnswer RecordTable::call(std::string_view opName, std::string_view requestText, RequestBuffers* buffers) {
  CallAnswer answer;
  Result<Json> request = readJsonText(requestText);
  if (request.isError()) {
    answer.error = wireError(request.error().message);
    return answer;
  }
  const Json& req = request.value();
  const Operation* op = findOperation(opName);
  const Json* wireArgs = req.is_object() && req.contains("args") ? &req["args"] : nullptr;
  if (req.is_object() && req.contains("release") && req["release"].is_array()) {
    for (const Json& n : req["release"]) {
      if (auto number = numberIn(n)) m_records.erase(*number);
    }
  }
  if (!op || !wireArgs || !wireArgs->is_array()) {
    answer.error = wireError(op ? "arguments must be a list" : "unknown operation " + std::string(opName));
    return answer;
  }
  if (auto same = sameWithoutWork(*op, *wireArgs, m_records)) {
    answer.ok = true;
    answer.text = toJsonText(Json{{kRefKey, *same}});
    return answer;
  }
  Session session{m_records, {}, {}, {}, m_nextNumber};
  session.bufferCount = buffers ? buffers->count() : 0;
  Json args = Json::array();
  for (const Json& wire : *wireArgs) {
    Result<Json> value = decode(wire, session, 0);
    if (value.isError()) {
      answer.error = value.releaseError();
      return answer;
    }
    args.push_back(value.releaseValue());
  }
  for (std::size_t i = 0; i < args.size(); ++i) registerNumbers(args[i], (*wireArgs)[i], session, 0);
  SessionKnownObjects known(session);
  OperationContext context{*m_uuids, &known, CallBuffers(buffers), this};
  Result<Json> result = op->run(args, context);
  if (result.isError()) {
    answer.error = result.releaseError();
    return answer;
  }
  const Json* mirrored =
      op->mirrorsArgument >= 0 && static_cast<std::size_t>(op->mirrorsArgument) < args.size()
          ? &args[op->mirrorsArgument] : nullptr;
  const Json wire = encode(result.value(), mirrored, 0, session);
  markAnswerRecords(*op, result.value(), session);
  answer.text = toJsonText(wire);
  answer.buffers = context.buffers.takeAnswer();
  // Only now, with nothing left that can fail, does the table change.
  for (auto& [number, stored] : session.added) m_records[number] = std::move(stored);
  m_nextNumber = session.nextNumber;
  answer.ok = true;
  return answer;
}

}  // namespace tsr::wasm

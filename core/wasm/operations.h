// The operations the interface calls, by their JavaScript names, over JSON
// arguments. The facade and the native parity tests both go through this
// one table, so the two cannot drift apart.
//
//   const Operation* op = findOperation("validateStitchParams");
//   Result<Json> params = op->run(Json::array({raw, "object 1"}), context);
//
// Operations read their arguments through CallArgs (wasm/call_args.h): a
// record that crossed by number is read in once and kept by the table.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "common/js_json.h"
#include "common/result.h"
#include "common/uuid.h"
#include "model/project.h"
#include "wasm/buffers.h"
#include "wasm/call_args.h"

namespace tsr::wasm {

class RecordTable;

struct OperationContext {
  UuidSource& uuids;
  // The typed arrays of the call, both ways.
  CallBuffers buffers{};
  // The table the call came through (null when an operation runs on its own).
  RecordTable* table = nullptr;
};

// What an answer says about its records.
enum class AnswerRecords {
  kPlain,            // nothing to remember
  kProjectObjects,   // answer.objects are normalised design objects
  kDesignObject,     // the answer is a normalised design object
};

struct Operation {
  std::string_view name;
  Result<Json> (*run)(const CallArgs& args, OperationContext& context);
  // The argument the answer is a new version of (its unchanged records are
  // answered as "same"); -1 when none.
  int mirrorsArgument = -1;
  AnswerRecords records = AnswerRecords::kPlain;
};

const Operation* findOperation(std::string_view name);

// Each part of core keeps its own table, in wasm/<part>_operations.cpp
// (geometry's symmetry and routing in files of their own); findOperation
// looks through them all, the model's first.
std::span<const Operation> modelOperations();
std::span<const Operation> geometryOperations();
std::span<const Operation> symmetryOperations();
std::span<const Operation> routingOperations();
std::span<const Operation> arrangementOperations();
std::span<const Operation> pathEditOperations();
std::span<const Operation> ithOperations();
std::span<const Operation> planOperations();
std::span<const Operation> machineOperations();
std::span<const Operation> blockEditOperations();
std::span<const Operation> fillOperations();
std::span<const Operation> satinOperations();
std::span<const Operation> quiltOperations();
std::span<const Operation> appliqueOperations();
std::span<const Operation> cacheOperations();
std::span<const Operation> jobOperations();
std::span<const Operation> snapOperations();
std::span<const Operation> previewOperations();
std::span<const Operation> workloadOperations();
std::span<const Operation> vectorOperations();
// The live stitches of a stroke being drawn.
std::span<const Operation> strokeOperations();
// The nearest catalogue threads and the colour facts of the thread search.
std::span<const Operation> threadOperations();

// The JSON form of an error for the interface: {message, stage,
// objectIndex?, diagnostic?}.
Json errorToJson(const Error& error);

}  // namespace tsr::wasm

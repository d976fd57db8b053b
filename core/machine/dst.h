// DST (a 512-byte text header, then 3-byte balanced-ternary records) and TAP
// (the same records without a header). Both close with 00 00 F3.
//
//   Bytes file = writeDst(plan, "Rose");
//   DstFile read = TSR_TRY(readDst(file));
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "machine/machine_encoding.h"

namespace tsr::machine {

// dx, dy in the plan's axis; kind is stitch, jump, colorChange or end. Fails
// when an axis lies beyond the 121 units the record can hold.
Result<std::array<std::uint8_t, 3>> encodeDstRecord(int dx, int dy, plan::StitchCmd kind);

// The design name with German umlauts and ß spelt out, every other character
// outside printable ASCII as "_", cut to 16 characters.
std::string dstLabel(std::string_view designName);

Bytes writeDst(const plan::StitchPlan& plan, std::string_view label);
Bytes writeTap(const plan::StitchPlan& plan);

struct DstFile {
  std::string headerText;
  std::vector<MachineRecord> records;  // stitch, jump, colorChange, end
  RecordsEnd end = RecordsEnd::kEndOfBytes;
};

Result<DstFile> readDst(const Bytes& bytes);
MachineRecords readTap(const Bytes& bytes);

}  // namespace tsr::machine

// The design as a DXF drawing (release 2000, "AC1015", millimetres) for CAD
// programs and plotters: one layer per visible object, named after it, and
// every outline flattened at 0.1 mm into lightweight polylines with y
// pointing up again.
//
//   std::string dxf = exportDxf(project);   // "0\nSECTION\n2\nHEADER\n..."
//   dxfLayerName("Größe 1", 0);             // "Groesse_1"
//   dxfLayerName("!!!", 2);                 // "OBJEKT_3"
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "model/project_view.h"

namespace tsr::vector {

inline constexpr double kDxfFlattenToleranceMm = 0.1;

std::string exportDxf(const model::ProjectView& project);

// German umlauts and ß spelled out, every run of other characters than
// letters, digits, "_" and "-" as one "_", no "_" at either end; an empty
// result names the object by its position from 1.
std::string dxfLayerName(std::string_view name, std::size_t index);

}  // namespace tsr::vector

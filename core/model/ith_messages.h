// The English texts of the in-the-hoop message keys, for the places that
// show a failure without the interface's catalogue (native tools, logs).
//
//   std::string_view text = ithMessageText("ith.error.closed").value_or(key);
#pragma once

#include <optional>
#include <string_view>

namespace tsr::model {

// Both members are views and own no text, so an entry must refer to characters that outlive it, as
// the string literals in the table below do.
struct IthMessage {
  std::string_view key;
  std::string_view english;
};

// Searched from the top, so if a key were listed twice the first text would win. A new key must
// also be accepted by isCalculationMessageKey, which the IthMessages test checks for each entry.
inline constexpr IthMessage kIthMessages[] = {
    {"ith.error.unavailable", "This project type will be available in a later version."},
    {"ith.error.closed", "ITH requires a closed outline with at least three points."},
    {"ith.error.overlap", "ITH objects must not overlap or sit inside one another. Move them apart."},
    {"ith.error.motifOutside", "The motif is only partly inside the ITH outline. Move it fully inside or outside."},
    {"ith.error.motifGeometry",
     "The motif position relative to the ITH outline could not be checked. Check its outline."},
    {"ith.error.workflow",
     "Check the seam parameters and workflow. Place the fabric layers before the joining seam."},
    {"ith.error.references", "A motif or part reference is missing, assigned more than once or in the wrong order."},
    {"ith.error.motifsMissing",
     "An assigned motif is missing from the design. Reopen the project to clear orphaned assignments."},
    {"ith.error.opening",
     "Set a valid turning or stuffing opening. The opening must not remove the entire seam."},
    {"ith.error.envelope",
     "The back panels do not fit: check the split, overlap and hem allowance. This template requires a single "
     "area without holes and two connected back pieces."},
    {"ith.error.parts",
     "Check the component and attachment point. The component must precede its assembly and its open edge must "
     "meet the joining seam."},
};

// Compares the whole key, prefix included: "closed" alone finds nothing, "ith.error.closed" does.
// An unknown key gives nullopt so that the caller can show the key itself. The returned view
// points into the constant table and stays valid for the whole run.
inline std::optional<std::string_view> ithMessageText(std::string_view key) {
  for (const IthMessage& message : kIthMessages) {
    if (message.key == key) return message.english;
  }
  return std::nullopt;
}

}  // namespace tsr::model

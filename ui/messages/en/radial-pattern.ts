export const messages = {
  "pattern.radial.title": "Radial pattern",
  "pattern.radial.frame": "Around the hoop centre",
  "pattern.radial.pick": "Pick centre",
  "pattern.radial.pickHint": "Click the point the pattern should turn around. Esc cancels.",
  "pattern.radial.makeHint": "Repeats the selection in rows, around a centre or along a path. The copies stay linked to the original.",
  "pattern.radial.countHint": "The copies are spread evenly around the full circle.",
  "pattern.radial.pivot": "Centre of the radial pattern",
  "pattern.radial.pivotX": "Centre X (mm)",
  "pattern.radial.pivotY": "Centre Y (mm)",
} satisfies Readonly<Record<string, string>>;

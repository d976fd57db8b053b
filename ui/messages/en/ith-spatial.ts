export const messages = {
  "ith.motifs.status.partial": "motif only partly inside",
  "ith.motifs.status.overlap": "overlaps another ITH object",
  "ith.motifs.one": "1 motif",
  "ith.motifs.automatic": "Objects that lie inside the ITH outline become its motifs automatically.",
  "ith.motifs.count": "{n} motifs",
  "ith.motifs.empty": "No motif inside the outline yet.",
  "ith.motifs.moreErrors": "(+{n} more)",
  "ith.error.motifOutside": "The motif is only partly inside the ITH outline. Move it fully inside or outside.",
  "ith.error.motifGeometry": "The motif position relative to the ITH outline could not be checked. Check its outline.",
  "ith.error.overlap": "ITH objects must not overlap or sit inside one another. Move them apart.",
} satisfies Readonly<Record<string, string>>;

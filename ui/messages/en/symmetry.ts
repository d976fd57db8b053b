export const messages = {
  "symmetry.singleAxis": "This design already has a symmetry axis.",
  "symmetry.dissolveFirst": "Dissolve the symmetry of these objects first.",
  "symmetry.conflict": "This change conflicts with the design's symmetry.",
  "symmetry.tooLarge": "Symmetry would create more than 10,000 linked objects. Reduce the number of axes or sources.",
} satisfies Readonly<Record<string, string>>;

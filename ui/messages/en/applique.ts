export const messages = {
  "applique.hint.placeFabric": "STOP: lay the appliqué fabric on and smooth it out, then continue.",
  "satin.foamStop": "STOP: lay the 3D foam over the area (slightly larger, spray adhesive if needed), then continue.",
  "applique.hint.trimFabric": "STOP: trim the excess fabric close to the tack line, then continue.",
} satisfies Readonly<Record<string, string>>;

export const messages = {
  "satinProfile.title": "Width profile",
  "satinProfile.info": "Lets the satin column change its width along the line. Drag the points in the profile or add new ones.",
  "satinProfile.hint": "Click the profile to add a point · drag points to change position and width · Del removes a point",
  "satinProfile.position": "Position (%)",
  "satinProfile.remove": "Remove point",
  "satinProfile.smooth": "Smooth",
  "satinProfile.smoothHint": "Evens out the profile into a gentle transition.",
  "satinProfile.point": "Point at {position} %, width {width} mm",
  "satinProfile.narrowWarning": "Satin below 1.5 mm is difficult to sew cleanly. Test first.",
} satisfies Readonly<Record<string, string>>;

export const messages = {
  "color.pickObject": "Pick a colour from an object",
  "color.pickObjectHint": "Click an object on the canvas to take its colour.",
  "object.stopAfter": "Stop after this object",
  "object.stopAfterSelection": "Stop after the selection",
  "object.stopAfterInfo": "The machine stops after “{name}”, for example to lay on fabric. Restart it to continue.",
  "object.stopAfterHint": "Stop after “{name}”. Restart the machine to continue.",
} satisfies Readonly<Record<string, string>>;

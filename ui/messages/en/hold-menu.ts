export const messages = {
  "settings.interaction": "Interaction",
  "settings.holdContextMenu": "Long press opens the context menu",
  "settings.holdContextMenuHint": "Press and hold an object with your finger or pen to open its context menu, as a right-click does.",
} satisfies Readonly<Record<string, string>>;

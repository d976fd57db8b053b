export const messages = {
  "common.close": "Close",
  "common.cancel": "Cancel",
} satisfies Readonly<Record<string, string>>;

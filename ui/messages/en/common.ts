export const messages: Readonly<Record<string, string>> = {
  "common.close": "Close",
  "common.cancel": "Cancel",
};

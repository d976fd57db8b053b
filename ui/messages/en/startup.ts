export const messages = {
  "startup.starting": "Starting the app …",
  "startup.restoring": "Restoring open projects …",
  "startup.failed": "The projects could not finish loading. Try again. Your saved session is preserved.",
} satisfies Readonly<Record<string, string>>;

export const messages = {
  "startup.starting": "Starting the app …",
  "startup.restoring": "Restoring open projects …",
  "startup.failed": "The projects could not finish loading. Try again. Your saved session is preserved.",
  "crash.title": "Something went wrong",
  "crash.body": "The program could not continue to display. This usually happens after an update, when the browser still has parts of the previous version cached.",
  "crash.saved": "Your work was saved before the error and should be back after reloading.",
  "crash.reload": "Reload",
  "crash.details": "Technical details",
} satisfies Readonly<Record<string, string>>;

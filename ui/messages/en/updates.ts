export const messages = {
  "updates.heading": "Updates",
  "updates.automatic": "Check for updates at startup",
  "updates.available": "Version {version} available",
  "updates.download": "Download",
  "updates.check": "Check for updates",
  "updates.checking": "Checking …",
  "updates.current": "You are using the current version.",
  "updates.failed": "Could not check for updates. Try again later.",
} satisfies Readonly<Record<string, string>>;

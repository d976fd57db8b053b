export const messages = {
  "updates.available": "Version {version} available",
  "updates.download": "Download",
  "updates.check": "Check for updates",
  "updates.checking": "Checking …",
  "updates.current": "You are using the current version.",
  "updates.failed": "Could not check for updates. Try again later.",
  "updates.heading": "Updates",
  "updates.automatic": "Check for updates at startup",
} satisfies Readonly<Record<string, string>>;

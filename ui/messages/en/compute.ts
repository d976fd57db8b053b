export const messages = {
  "compute.retry": "Try again",
} satisfies Readonly<Record<string, string>>;

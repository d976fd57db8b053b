export const messages = {
  "help.menu": "Manual / Help",
  "help.title": "Manual",
  "help.windowTitle": "Tessaryn — Manual",
  "help.search": "Search the manual …",
  "help.searchLabel": "Search the manual",
  "help.contents": "Contents",
  "help.results": "{n} matches",
  "help.resultsOne": "1 match",
  "help.noResults": "Nothing found. Try another term — the whole text is searched.",
  "help.clearSearch": "Clear search",
  "help.toTop": "Back to top",
} satisfies Readonly<Record<string, string>>;

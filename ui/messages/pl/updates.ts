export const messages: Readonly<Record<string, string>> = {
  "updates.available": "Dostępna wersja {version}",
  "updates.download": "Pobierz",
  "updates.check": "Sprawdź aktualizacje",
  "updates.checking": "Sprawdzanie …",
  "updates.current": "Używasz aktualnej wersji.",
  "updates.failed": "Nie udało się sprawdzić aktualizacji. Spróbuj później.",
  "updates.heading": "Aktualizacje",
  "updates.automatic": "Sprawdzaj aktualizacje przy uruchomieniu",
};

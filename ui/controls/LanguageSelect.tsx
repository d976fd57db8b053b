import { type Locale, isSupportedLocale, localeNames, localeStore, supportedLocales, useLocale } from '../messages/i18n';

/**
 * The language choice: one option per interface language, each named in its
 * own language and marked with its code, so a screen reader reads "Polski"
 * as Polish whatever the current language is.
 */
export function LanguageSelect({ label }: { label: string }) {
  const locale = useLocale();
  return (
    <select className="language-select" aria-label={label} value={locale} onChange={(event) => chooseLanguage(event.target.value)}>
      {supportedLocales.map((code) => (
        <option key={code} value={code} lang={code}>
          {localeNames[code]}
        </option>
      ))}
    </select>
  );
}

/** The select's value is one of its options; anything else changes nothing. */
export function chooseLanguage(value: string): Locale | null {
  if (!isSupportedLocale(value)) return null;
  localeStore.getState().setLocale(value);
  return value;
}

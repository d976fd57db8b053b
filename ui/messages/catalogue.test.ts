import { describe, expect, it } from 'vitest';
import { numberLocales, supportedLocales, type Locale } from './i18n';
import { englishNamespaces } from './message-keys';
import { catalogue, listedKeys, missingNamespaces, namespaces, placeholdersOf, presentLocales, textsOf } from './testing/catalogue';
import { codeKeyUses, scanSource } from './testing/source-keys';

const english = textsOf('en');

describe('the English reference', () => {
  it('holds exactly the listed keys, namespace by namespace, in the listed order, with their placeholders', () => {
    expect(Object.keys(englishNamespaces)).toEqual(namespaces);
    for (const namespace of namespaces) {
      const listed = listedKeys.filter((entry) => entry.namespace === namespace);
      const texts = catalogue.en[namespace] ?? {};
      expect(Object.keys(texts), namespace).toEqual(listed.map((entry) => entry.key));
      for (const { key, placeholders } of listed) {
        expect(placeholdersOf(texts[key]!), key).toEqual([...placeholders].sort());
      }
    }
  });
});

describe.each(presentLocales)('the %s catalogue', (code) => {
  const texts = textsOf(code);

  it('has every namespace module with the English keys in their order, each text non-empty with the same placeholders', () => {
    expect(Object.keys(catalogue[code]).sort()).toEqual([...namespaces].sort());
    for (const namespace of namespaces) {
      const reference = Object.keys(catalogue.en[namespace]!);
      expect(Object.keys(catalogue[code][namespace] ?? {}), `${code}/${namespace}`).toEqual(reference);
    }
    for (const [key, englishText] of english) {
      const text = texts.get(key) ?? '';
      expect(text.trim(), `${code} ${key}`).not.toBe('');
      expect(placeholdersOf(text), `${code} ${key}`).toEqual(placeholdersOf(englishText));
    }
  });

  it('holds no key in two namespaces', () => {
    const seen = new Map<string, string>();
    const twice: string[] = [];
    for (const [namespace, module] of Object.entries(catalogue[code])) {
      for (const key of Object.keys(module)) {
        if (seen.has(key)) twice.push(`${key} in ${seen.get(key)} and ${namespace}`);
        seen.set(key, namespace);
      }
    }
    expect(twice).toEqual([]);
  });

  it('gives two different messages two different texts', () => {
    // Labels may coincide in a language where English tells them apart; whole
    // sentences that coincide are a text pasted under the wrong key.
    const isSentence = (text: string) => text.split(/\s+/).length >= 5;
    const byText = new Map<string, string[]>();
    for (const [key, englishText] of english) {
      if (!isSentence(englishText)) continue;
      const text = texts.get(key) ?? '';
      byText.set(text, [...(byText.get(text) ?? []), key]);
    }
    const clashes = [...byText.values()].filter((keys) => new Set(keys.map((key) => english.get(key))).size > 1);
    expect(clashes).toEqual([]);
  });

  it('shows every count in the text chosen by the plural rules', () => {
    const rules = new Intl.PluralRules(numberLocales[code]);
    const pick = (n: number) => {
      const category = rules.select(n);
      return category === 'one' ? 'threads.templateCountOne' : category === 'few' ? 'threads.templateCountFew' : 'threads.templateCount';
    };
    for (const n of [0, 1, 2, 3, 4, 5, 11, 12, 21, 22, 25, 101, 102, 1000000]) {
      const shown = texts.get(pick(n))!.split('{n}').join(String(n));
      expect(shown, `${code} n=${n}`).toContain(String(n));
    }
    if (rules.resolvedOptions().pluralCategories.includes('few')) {
      expect(texts.get('threads.templateCountFew')).not.toBe(texts.get('threads.templateCount'));
    }
  });

  it.each([
    ['help.resultsOne', 'help.results'],
    ['props.selCountOne', 'props.selCount'],
    ['editor.knifePath.doneOne', 'editor.knifePath.doneMany'],
    ['ith.motifs.one', 'ith.motifs.count'],
  ])('has the singular %s beside the plural %s, which shows the count', (one, many) => {
    expect(texts.get(one)).toBeTruthy();
    expect(texts.get(many)).toContain('{n}');
    expect(texts.get(one)).not.toBe(texts.get(many));
  });
});

describe('texts written as the design fixes them', () => {
  const fixed: [Locale, string, string][] = [
    ['en', 'app.title', 'Tessaryn'],
    ['en', 'documents.io', 'The document could not be read or fully saved. Please try again.'],
    ['en', 'iosDocuments.error.access', 'Access to this location is no longer available. Select the folder again.'],
    ['en', 'iosDocuments.error.name', 'The filename is invalid.'],
    ['en', 'compute.step', 'Step: {step}'],
    ['en', 'compute.stage.ith-validation', 'Check ITH assignments and construction'],
    ['en', 'check.dense', '“{name}”: very dense fill ({mm} mm) — thread-break risk'],
    ['en', 'check.microSeries', '“{name}”: {n} tiny stitches under 0.3 mm in a row (at {x}/{y} mm) — thread builds up under the needle plate (“bird\'s nest”) and can jam the hook.'],
    ['en', 'object.stopAfterHint', 'Stop after “{name}”. Restart the machine to continue.'],
    ['en', 'ith.action.custom', '{text}'],
    ['en', 'symmetry.tooLarge', 'Symmetry would create more than 10,000 linked objects. Reduce the number of axes or sources.'],
    ['en', 'imageImport.resolution', 'Analysis: {width} × {height} px'],
    ['en', 'dlg.image.colorMeta', '{n} areas · {a} mm²'],
    ['en', 'toolbar.importImage', 'Image (PNG/JPG)…'],
    ['en', 'film.format.9:16', '9:16 · Story, Reel, TikTok, Shorts (1080×1920)'],
    ['en', 'handoff.starting', 'Starting device handoff …'],
    ['en', 'worksheet.menu', 'Worksheet / colour card …'],
    ['en', 'help.menu', 'Manual / Help'],
    ['en', 'about.menu', 'About / Legal'],
    ['en', 'export.error', 'Export failed: {msg}'],
    ['en', 'tabs.limitReached', 'At most {n} documents can be open at once. Please close a tab first.'],
    ['en', 'fabric.stretch', 'Stretchy (0.3 mm + 3%)'],
    ['en', 'objlist.groupLabel', 'Group ({n})'],
    ['en', 'settings.appearance.system', 'System setting'],
    ['de', 'startup.starting', 'App wird gestartet …'],
    ['de', 'crash.reload', 'Neu laden'],
    ['de', 'compute.retry', 'Erneut versuchen'],
    ['de', 'help.windowTitle', 'Tessaryn — Handbuch'],
    ['de', 'help.results', '{n} Treffer'],
    ['de', 'editor.shape.rect', 'Rechteck'],
    ['de', 'settings.appearance.system', 'Systemeinstellung'],
    ['de', 'eula.intro', 'Bevor du Tessaryn nutzt, lies bitte die Lizenzbedingungen. Mit „Akzeptieren“ stimmst du ihnen zu. Du kannst den Text jederzeit unter „Datei → Über / Rechtliches“ erneut aufrufen.'],
  ];
  it.each(fixed.filter(([code]) => presentLocales.includes(code)))('%s %s', (code, key, text) => {
    expect(textsOf(code).get(key)).toBe(text);
  });
});

describe('keys the interface code uses', () => {
  const uses = codeKeyUses();

  it('reads keys from lookups and data, families from templates, and nothing from comments', () => {
    const found = scanSource(
      [
        "translate('crash.title'); translateDynamic(\"x\");",
        "const entry = { label: 'toolbar.save', url: 'https://example.org/a.b' }; // 'toolbar.gone'",
        '/* "toolbar.alsoGone" */ const title = `iconhelp.${id}.name`;',
        "throw new Error('updates.invalid'); const store = 'hemforge.locale';",
      ].join('\n'),
      'fixture.ts',
    );
    expect(found.keys.map((use) => use.key)).toEqual(['crash.title', 'toolbar.save', 'x']);
    expect(found.families).toEqual([{ prefix: 'iconhelp.', suffix: '.name', file: 'fixture.ts' }]);
  });

  it('finds the keys in the sources', () => {
    // A scan that silently stopped finding anything would pass every check below.
    expect(uses.keys.map((use) => use.key)).toEqual(expect.arrayContaining(['crash.title', 'settings.title', 'common.close']));
    expect(uses.families.map((use) => use.prefix)).toContain('settings.appearance.');
  });

  it('are all in the catalogue', () => {
    const missing = uses.keys.filter((use) => !english.has(use.key)).map((use) => `${use.key} (${use.file})`);
    expect(missing).toEqual([]);
  });

  it('build keys at run time only within a family of the catalogue', () => {
    const stray = uses.families.filter((use) => !runtimeFamilies.some((family) => family.prefix === use.prefix && family.suffixes.includes(use.suffix)));
    expect(stray.map((use) => `${use.prefix}…${use.suffix} (${use.file})`)).toEqual([]);
  });
});

/**
 * The families whose last (or a middle) segment the code fills in at run
 * time; every member of each is a listed key, so each lookup finds a text.
 */
const runtimeFamilies: { prefix: string; suffixes: readonly string[] }[] = [
  ...['compute.stage.', 'sidebar.panel.', 'editor.shape.', 'editor.mount.', 'hoop.mount.', 'fill.pattern.', 'quilt.pattern.', 'quilt.style.']
    .concat(['underlay.', 'underlay.hint.', 'underlay.satinHint.', 'ith.error.', 'ith.cut.', 'ith.kind.', 'ith.step.', 'quilt.error.'])
    .concat(['position.error.', 'fillGuide.refuse.', 'settings.tab.', 'settings.resetTitle.', 'settings.resetBody.', 'settings.appearance.'])
    .concat(['tool.', 'objlist.align.', 'objlist.op.', 'objlist.opTitle.', 'preview.density.', 'film.format.', 'export.progress.', 'fabric.', 'shape.', 'dlg.text.stitchMode.', 'linear.'])
    .concat(['mode.', 'satin.style.', 'satin.cap.', 'param.runStyle.', 'fillAngle.density.', 'about.tab.', 'iconhelp.page.'])
    .map((prefix) => ({ prefix, suffixes: [''] })),
  { prefix: 'editor.hint.', suffixes: ['', '.touch'] },
  { prefix: 'iconhelp.', suffixes: ['.name', '.text'] },
  { prefix: 'exportLocation.', suffixes: ['Hint', 'Path'] },
];

describe('the languages', () => {
  it('are all five present, each with every namespace', () => {
    // Red until every translation has arrived in this checkout.
    const missing = Object.fromEntries(supportedLocales.map((code) => [code, missingNamespaces(code)]));
    expect(missing).toEqual(Object.fromEntries(supportedLocales.map((code) => [code, []])));
  });
});

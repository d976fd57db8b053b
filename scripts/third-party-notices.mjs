#!/usr/bin/env node
// Writes the notices of the outside components this build contains
// (ui/help/legal/third-party.md), or with --check reports every component of
// the build that the checked-in notices leave out. The components come from
// the build itself: the production dependency tree of the interface (what
// Vite bundles from node_modules), the shared libraries the host program
// links (readelf's NEEDED entries, owned by Debian packages whose copyright
// files give the licences), the header-only libraries compiled into the host,
// and the code core adapted from elsewhere.
//
//   node scripts/third-party-notices.mjs [--check] [--host build/native/host/tessaryn]
import { execFileSync } from 'node:child_process';
import { existsSync, readFileSync, realpathSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
export const NOTICES_FILE = path.join(ROOT, 'ui/help/legal/third-party.md');
const THREAD_CHART_FILE = path.join(ROOT, 'ui/help/legal/thread-charts.md');

// Compiled into the host from headers; no library names them at run time.
const HEADER_ONLY_PACKAGES = ['nlohmann-json3-dev'];

// Core's sine, cosine, tangent, exponent and inverse functions follow these
// routines operation for operation (core/common/js_math_*.cpp).
const ADAPTED = [
  {
    group: 'adapted',
    name: 'fdlibm (as revised in FreeBSD msun and shipped by musl)',
    version: '5.3',
    licence: 'fdlibm permission notice',
    authors: 'Sun Microsystems, Inc.; revisions by Bruce D. Evans and the FreeBSD and musl authors',
    source: 'https://git.musl-libc.org/cgit/musl/tree/src/math',
    text: `Copyright (C) 1993 by Sun Microsystems, Inc. All rights reserved.

Developed at SunSoft, a Sun Microsystems, Inc. business.
Permission to use, copy, modify, and distribute this
software is freely granted, provided that this notice
is preserved.

The tangent kernel: Copyright 2004 Sun Microsystems, Inc. All Rights
Reserved, under the same permission.`,
  },
];

/** The interface's bundled packages: the dependency tree below package.json's production dependencies. */
export function interfacePackages(uiDir = path.join(ROOT, 'ui')) {
  const seen = new Map();
  const visit = (name) => {
    if (seen.has(name)) return;
    const dir = path.join(uiDir, 'node_modules', name);
    const manifest = JSON.parse(readFileSync(path.join(dir, 'package.json'), 'utf8'));
    const licenceFile = ['LICENSE', 'LICENSE.md', 'LICENSE.txt', 'LICENCE'].map((f) => path.join(dir, f)).find(existsSync);
    seen.set(name, {
      group: 'interface',
      name,
      version: manifest.version,
      licence: manifest.license ?? 'see below',
      authors: authorOf(manifest),
      source: repositoryOf(manifest),
      text: licenceFile ? readFileSync(licenceFile, 'utf8').trim() : '',
    });
    for (const dep of Object.keys(manifest.dependencies ?? {})) visit(dep);
  };
  const root = JSON.parse(readFileSync(path.join(uiDir, 'package.json'), 'utf8'));
  for (const dep of Object.keys(root.dependencies ?? {})) visit(dep);
  return [...seen.values()].sort((a, b) => a.name.localeCompare(b.name));
}

function authorOf(manifest) {
  const author = typeof manifest.author === 'string' ? manifest.author : manifest.author?.name;
  return author ?? 'the contributors named in the licence';
}

function repositoryOf(manifest) {
  const repo = typeof manifest.repository === 'string' ? manifest.repository : manifest.repository?.url;
  return (repo ?? `https://www.npmjs.com/package/${manifest.name}`).replace(/^git\+/, '').replace(/\.git$/, '');
}

const run = (cmd, args) => execFileSync(cmd, args, { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] });

/** The Debian packages owning the libraries a program links directly, and the header-only ones. */
export function hostPackages(program) {
  const needed = [...run('readelf', ['-d', program]).matchAll(/\(NEEDED\)\s+Shared library: \[([^\]]+)\]/g)].map((m) => m[1]);
  const paths = new Map([...run('ldd', [program]).matchAll(/^\s*(\S+) => (\/\S+)/gm)].map((m) => [m[1], m[2]]));
  const packages = new Set(HEADER_ONLY_PACKAGES);
  for (const lib of needed) {
    const file = paths.get(lib);
    if (!file) throw new Error(`${lib} is linked but not found`);
    packages.add(owner(realpathSync(file)));
  }
  return [...packages].sort().map(debianComponent);
}

function owner(file) {
  // With the merged /usr, dpkg may know a library under /lib only.
  for (const candidate of [file, file.replace(/^\/usr\/lib\//, '/lib/')]) {
    try {
      return run('dpkg', ['-S', candidate]).split(':')[0].trim();
    } catch {
      // try the next spelling
    }
  }
  throw new Error(`no package owns ${file}`);
}

function debianComponent(pkg) {
  const text = readFileSync(`/usr/share/doc/${pkg}/copyright`, 'utf8').trim();
  const field = (name) => new RegExp(`^${name}:[ \\t]*(?:\\n[ \\t]+)?(\\S.*)$`, 'mi').exec(text)?.[1]?.trim();
  const licences = [...new Set([...text.matchAll(/^License:[ \t]*(.+)$/gim)].map((m) => m[1].trim()))];
  return {
    group: 'host',
    name: pkg,
    version: run('dpkg-query', ['-W', '-f=${Version}', pkg]).trim(),
    licence: licences.length ? licences.slice(0, 6).join(', ') + (licences.length > 6 ? ', and others' : '') : 'as its licence text below states',
    authors: field('Copyright') ? `${field('Copyright')}, and the other holders named in its licence text below` : 'the copyright holders named in its licence text below',
    source: field('Source') ?? `https://packages.debian.org/source/bookworm/${pkg}`,
    text,
  };
}

/** The heading of a component's notice; the check looks for exactly this line. */
export const noticeHeading = (c) => `### ${c.name} \`${c.version}\``;

/**
 * The components whose notice the text lacks. A Debian package's version
 * moves with the point releases of the machine that builds, so a host
 * component counts by its name; the interface's packages, pinned by the
 * lock file, count by name and version.
 */
export function missingNotices(components, notices) {
  const lines = notices.split(/\r?\n/).map((l) => l.trimEnd());
  const exact = new Set(lines);
  const named = (c) => lines.some((l) => l.startsWith(`### ${c.name} \``));
  return components.filter((c) => !(c.group === 'host' ? named(c) : exact.has(noticeHeading(c))));
}

// A licence text stands between fences; a fence inside it would end it early.
// The blank lines keep each fence a line of its own when the subset joins lines.
const fenced = (text) => ['```', '', text.replace(/^```/gm, "'''"), '', '```'].join('\n');

function entry(c, withText) {
  const lines = [noticeHeading(c), '', `- Licence: **${c.licence}**`, `- Authors: ${c.authors}`, `- Source: ${c.source}`, ''];
  if (withText && c.text) lines.push(fenced(c.text), '');
  return lines;
}

export function noticesText(components) {
  const groups = [
    ['interface', 'Packages bundled into the interface'],
    ['adapted', 'Code adapted for the program'],
    ['host', 'Native components of the desktop host'],
  ];
  // The licences most components name, for the summary; each entry names its own in full.
  const counts = new Map();
  for (const c of components) {
    for (const name of new Set(c.licence.split(/, | and | or /).filter((n) => /^[A-Za-z][\w.+-]*$/.test(n)))) counts.set(name, (counts.get(name) ?? 0) + 1);
  }
  const licences = [...counts].sort((a, b) => b[1] - a[1] || a[0].localeCompare(b[0])).slice(0, 8).map(([name]) => name);
  const out = [
    '# Third-party notices',
    '',
    `Tessaryn contains ${components.length} outside components, chiefly under these licences: ${licences.join(', ')}; each entry below names its own.`,
    'This list was generated by scripts/third-party-notices.mjs from the build itself: the production dependency tree of the interface, the libraries the desktop host links and the code core adapted.',
    '',
    '---',
    '',
  ];
  for (const [group, title] of groups) {
    out.push(`## ${title}`, '');
    for (const c of components.filter((x) => x.group === group)) {
      out.push(...entry(c, group !== 'host'));
      if (group === 'interface') out.push('---', '');
    }
  }
  out.push('## Licence texts of the native components', '');
  for (const c of components.filter((x) => x.group === 'host')) out.push(`### ${c.name}`, '', fenced(c.text), '');
  out.push(readFileSync(THREAD_CHART_FILE, 'utf8').trim(), '');
  return out.join('\n');
}

function main(argv) {
  const hostAt = argv.indexOf('--host');
  const program = hostAt >= 0 ? argv[hostAt + 1] : path.join(ROOT, 'build/native/host/tessaryn');
  const components = [...interfacePackages(), ...ADAPTED, ...hostPackages(program)];
  if (argv.includes('--check')) {
    const missing = missingNotices(components, readFileSync(NOTICES_FILE, 'utf8'));
    for (const c of missing) console.error(`no notice for ${c.name} ${c.version}; run scripts/third-party-notices.mjs`);
    return missing.length ? 1 : 0;
  }
  writeFileSync(NOTICES_FILE, noticesText(components));
  console.log(`${components.length} components -> ${path.relative(ROOT, NOTICES_FILE)}`);
  return 0;
}

if (process.argv[1] && realpathSync(process.argv[1]) === fileURLToPath(import.meta.url)) process.exitCode = main(process.argv.slice(2));

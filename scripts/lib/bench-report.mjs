// Reads the JSON reports that run-benchmarks.sh left in <dir>/native and
// <dir>/wasm (one per program, with its exit code beside it) and either
//   check <dir>          prints one "ok"/"not ok" line a program and side, or
//   table <dir> <min>    prints the native/WebAssembly table and writes
//                        <dir>/results.json and <dir>/results.md.
// Exits non-zero when a program failed, errored or the two sides disagree
// on the benchmarks they ran.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

const [mode, dir, minTime] = process.argv.slice(2);
const root = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../..');
const sides = ['native', 'wasm'];
const sideNames = { native: 'native', wasm: 'WebAssembly' };

function listed(file) {
  const at = path.join(root, file);
  return fs.existsSync(at) ? fs.readFileSync(at, 'utf8').split('\n').filter(Boolean) : null;
}

// The host's programs, which have no WebAssembly side.
const nativeOnly = new Set(listed('build/native/host/benches.txt') ?? []);

function programs() {
  const core =
    listed('build/native/core/benches.txt') ??
    fs.readdirSync(path.join(dir, 'native')).filter((f) => f.endsWith('.json')).map((f) => f.slice(0, -5));
  return [...core.filter((p) => !nativeOnly.has(p)), ...nativeOnly];
}

const sidesOf = (program) => (nativeOnly.has(program) ? ['native'] : sides);

// One program's run on one side: {exit, report, error}. The library writes
// NaN and Infinity as bare words, which JSON.parse does not take.
function load(side, program) {
  const base = path.join(dir, side, program);
  const read = (suffix) => (fs.existsSync(base + suffix) ? fs.readFileSync(base + suffix, 'utf8') : null);
  const exit = Number(read('.exit') ?? 'NaN');
  const text = read('.json');
  const log = (read('.log') ?? '').trim().split('\n').slice(-3).join(' | ');
  if (exit !== 0) return { exit, error: `exit code ${exit}${log ? `: ${log}` : ''}` };
  // A program none of whose benchmarks the table's filter picked writes
  // nothing.
  if (!text?.trim() && mode === 'table' && process.env.TSR_BENCH_FILTER) {
    return { exit, report: { benchmarks: [] }, filteredOut: true };
  }
  try {
    const report = JSON.parse(text.replace(/(?<=[:\[,]\s*)-?(NaN|Infinity)\b/g, 'null'));
    if (!Array.isArray(report.benchmarks)) return { exit, error: 'no benchmarks[] in the report' };
    return { exit, report };
  } catch (e) {
    return { exit, error: `unreadable report (${e.message})` };
  }
}

const nanoseconds = { ns: 1, us: 1e3, ms: 1e6, s: 1e9 };
// CPU time per iteration, as the library decides by it too; wall time for
// the benchmarks that ask for it (UseRealTime, UseManualTime).
const wallTimed = (b) => /\/(real|manual)_time\b/.test(b.name);
const timeNs = (b) => (wallTimed(b) ? b.real_time : b.cpu_time) * nanoseconds[b.time_unit ?? 'ns'];
const figures = (b) => ({
  time_ns: timeNs(b),
  real_time_ns: b.real_time * nanoseconds[b.time_unit ?? 'ns'],
  cpu_time_ns: b.cpu_time * nanoseconds[b.time_unit ?? 'ns'],
  iterations: b.iterations,
  peak_bytes: peakBytes(b),
});
const peakBytes = (b) => b?.peak_bytes ?? b?.max_bytes_used ?? null;

function formatTime(ns) {
  if (ns == null || !Number.isFinite(ns)) return '—';
  const [value, unit] = ns >= 1e9 ? [ns / 1e9, 's'] : ns >= 1e6 ? [ns / 1e6, 'ms'] : ns >= 1e3 ? [ns / 1e3, 'µs'] : [ns, 'ns'];
  return `${value >= 100 ? value.toFixed(0) : value >= 10 ? value.toFixed(1) : value.toFixed(2)} ${unit}`;
}

function formatBytes(bytes) {
  if (bytes == null) return '—';
  if (bytes >= 1 << 20) return `${(bytes / (1 << 20)).toFixed(1)} MiB`;
  if (bytes >= 1 << 10) return `${(bytes / (1 << 10)).toFixed(1)} KiB`;
  return `${bytes} B`;
}

// The benchmarks of one side that ran without error, by name.
function runs(loaded) {
  const byName = new Map();
  for (const b of loaded.report?.benchmarks ?? []) {
    if (b.run_type === 'aggregate' && b.aggregate_name !== 'median') continue;
    byName.set(b.run_type === 'aggregate' ? b.run_name : b.name, b);
  }
  return byName;
}

function problems(side, loaded, native) {
  if (loaded.error) return [loaded.error];
  if (loaded.filteredOut) return [];
  const found = [];
  const benchmarks = loaded.report.benchmarks;
  if (benchmarks.length === 0) found.push('ran no benchmark');
  for (const b of benchmarks) if (b.error_occurred) found.push(`${b.name}: ${b.error_message}`);
  if (side === 'wasm' && native.report) {
    const mine = benchmarks.map((b) => b.name);
    const theirs = native.report.benchmarks.map((b) => b.name);
    const missing = theirs.filter((n) => !mine.includes(n));
    const extra = mine.filter((n) => !theirs.includes(n));
    if (missing.length) found.push(`missing ${missing.join(', ')}`);
    if (extra.length) found.push(`not run natively: ${extra.join(', ')}`);
  }
  return found;
}

function check() {
  let failed = 0;
  for (const program of programs()) {
    const native = load('native', program);
    for (const side of sidesOf(program)) {
      const loaded = side === 'native' ? native : load(side, program);
      const found = problems(side, loaded, native);
      if (found.length) {
        failed += 1;
        console.log(`not ok ${program} ${side}: ${found.join('; ')}`);
      } else {
        console.log(`ok ${program} ${side} (${loaded.report.benchmarks.length} benchmarks)`);
      }
    }
  }
  process.exit(failed ? 1 : 0);
}

function capture(command, args) {
  try {
    return execFileSync(command, args, { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] }).split('\n')[0].trim();
  } catch {
    return 'unknown';
  }
}

// "GCC 12.2.0", "clang 14.0.6", "Emscripten 3.1.6" out of a --version line.
function compilerName(line) {
  const version = line.match(/\d+\.\d+\.\d+/)?.[0] ?? '';
  if (/emcc|emscripten/i.test(line)) return `Emscripten ${version}`;
  if (/clang/i.test(line)) return `clang ${version}`;
  return line === 'unknown' ? line : `GCC ${version}`;
}

function cacheValue(tree, key) {
  const file = path.join(root, 'build', tree, 'CMakeCache.txt');
  if (!fs.existsSync(file)) return '';
  const line = fs.readFileSync(file, 'utf8').split('\n').find((l) => l.startsWith(`${key}:`));
  return line ? line.slice(line.indexOf('=') + 1) : '';
}

function machine(nativeContext) {
  const buildType = cacheValue('native', 'CMAKE_BUILD_TYPE');
  const wasmType = cacheValue('wasm-build', 'CMAKE_BUILD_TYPE');
  return {
    date: new Date().toISOString(),
    cpu: os.cpus()[0]?.model ?? 'unknown',
    logicalCpus: os.cpus().length,
    loadAverage: os.loadavg().map((l) => Number(l.toFixed(2))),
    native: {
      compiler: compilerName(capture(cacheValue('native', 'CMAKE_CXX_COMPILER') || 'c++', ['--version'])),
      buildType,
      flags: `${cacheValue('native', `CMAKE_CXX_FLAGS_${buildType.toUpperCase()}`)} -ffp-contract=off`.trim(),
      library: `Google Benchmark (${nativeContext?.library_build_type ?? 'unknown'} build of the library)`,
    },
    wasm: {
      compiler: compilerName(capture('emcc', ['--version'])),
      buildType: wasmType,
      flags: `${cacheValue('wasm-build', `CMAKE_CXX_FLAGS_${wasmType.toUpperCase()}`)} -ffp-contract=off -fwasm-exceptions`.trim(),
      runtime: `Node ${process.version}`,
    },
    minTimeSeconds: Number(minTime),
  };
}

function pad(text, width, right) {
  const s = String(text);
  return right ? s.padStart(width) : s.padEnd(width);
}

function table() {
  const rows = [];
  let failures = 0;
  let nativeContext = null;
  for (const program of programs()) {
    const native = load('native', program);
    const wasm = nativeOnly.has(program) ? { exit: 0, report: { benchmarks: [] } } : load('wasm', program);
    nativeContext ??= native.report?.context;
    for (const side of sidesOf(program)) {
      const found = problems(side, side === 'native' ? native : wasm, native);
      if (found.length) {
        failures += 1;
        console.error(`${program} (${sideNames[side]}): ${found.join('; ')}`);
      }
    }
    const nativeRuns = runs(native);
    const wasmRuns = runs(wasm);
    const names = [...nativeRuns.keys(), ...[...wasmRuns.keys()].filter((n) => !nativeRuns.has(n))];
    for (const name of names) {
      const n = nativeRuns.get(name);
      const w = wasmRuns.get(name);
      const nativeNs = n && !n.error_occurred ? timeNs(n) : null;
      const wasmNs = w && !w.error_occurred ? timeNs(w) : null;
      rows.push({
        program: program.replace(/^tessaryn_/, '').replace(/_bench$/, ''),
        name,
        native: nativeNs == null ? null : figures(n),
        wasm: wasmNs == null ? null : figures(w),
        ratio: nativeNs && wasmNs ? wasmNs / nativeNs : null,
      });
    }
  }

  const info = machine(nativeContext);
  const cells = rows.map((r) => [
    `${r.program}: ${r.name}`,
    formatTime(r.native?.time_ns),
    formatTime(r.wasm?.time_ns),
    r.ratio == null ? '—' : r.ratio.toFixed(2),
    formatBytes(r.native?.peak_bytes),
    formatBytes(r.wasm?.peak_bytes),
  ]);
  const head = ['benchmark', 'native', 'WebAssembly', 'ratio', 'peak heap native', 'peak heap wasm'];
  const widths = head.map((h, i) => Math.max(h.length, ...cells.map((c) => c[i].length)));
  const line = (c) => c.map((v, i) => pad(v, widths[i], i > 0)).join('  ');
  console.log(line(head));
  console.log(widths.map((w) => '-'.repeat(w)).join('  '));
  for (const c of cells) console.log(line(c));
  console.log(`\nratio = WebAssembly time / native time, CPU time per iteration; ${info.cpu}, load ${info.loadAverage.join(' ')}`);

  fs.writeFileSync(path.join(dir, 'results.json'), `${JSON.stringify({ machine: info, benchmarks: rows }, null, 2)}\n`);
  const md = [
    `Measured ${info.date.slice(0, 10)} on ${info.cpu} (${info.logicalCpus} logical processors, load ${info.loadAverage.join(' ')});`,
    `native ${info.native.compiler}, ${info.native.buildType}; WebAssembly ${info.wasm.compiler}, ${info.wasm.buildType}, ${info.wasm.runtime}.`,
    '',
    '| bench | benchmark | native | WebAssembly | ratio | peak heap native | peak heap WebAssembly |',
    '|---|---|--:|--:|--:|--:|--:|',
    ...rows.map((r, i) => `| ${r.program} | \`${r.name}\` | ${cells[i].slice(1).join(' | ')} |`),
    '',
  ].join('\n');
  fs.writeFileSync(path.join(dir, 'results.md'), md);
  console.log(`wrote ${path.relative(root, path.join(dir, 'results.json'))} and ${path.relative(root, path.join(dir, 'results.md'))}`);
  process.exit(failures ? 1 : 0);
}

if (mode === 'check') check();
else if (mode === 'table') table();
else {
  console.error('usage: bench-report.mjs check|table <dir> [min time]');
  process.exit(2);
}

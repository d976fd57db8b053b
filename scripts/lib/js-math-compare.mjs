// Compares the sweeps of core/tests/js_math_sweep.cpp:
//   node js-math-compare.mjs <a.bin> <b.bin>   rows byte for byte; exit 1 on a difference
//   node js-math-compare.mjs --node <fn> <a.bin>  answers against Node's Math[fn] (a report only)
import fs from 'node:fs';

function rows(path) {
  const bytes = fs.readFileSync(path);
  return new Float64Array(bytes.buffer, bytes.byteOffset, bytes.length / 8);
}

const same = (x, y) => Object.is(x, y) || (Number.isNaN(x) && Number.isNaN(y));
const [first, ...rest] = process.argv.slice(2);

if (first === '--node') {
  const [fn, path] = rest;
  const table = rows(path);
  let differ = 0;
  const examples = [];
  for (let i = 0; i < table.length; i += 3) {
    const answer = Math[fn](table[i], table[i + 1]);
    if (same(answer, table[i + 2])) continue;
    differ++;
    if (examples.length < 3) examples.push(`${fn}(${table[i]}, ${table[i + 1]}): Node ${answer}, ours ${table[i + 2]}`);
  }
  console.log(`${fn}: ${differ} of ${table.length / 3} answers differ from Node's Math.${fn}`);
  for (const line of examples) console.log(`  ${line}`);
} else {
  const a = rows(first);
  const b = rows(rest[0]);
  const name = first.split('/').pop();
  if (a.length !== b.length) {
    console.log(`not ok - ${name}: ${a.length / 3} and ${b.length / 3} cases`);
    process.exit(1);
  }
  let differ = 0;
  const examples = [];
  for (let i = 0; i < a.length; i += 3) {
    if (same(a[i], b[i]) && same(a[i + 1], b[i + 1]) && same(a[i + 2], b[i + 2])) continue;
    differ++;
    if (examples.length < 3) examples.push(`(${a[i]}, ${a[i + 1]}) gives ${a[i + 2]} and (${b[i]}, ${b[i + 1]}) ${b[i + 2]}`);
  }
  console.log(`${differ ? 'not ok' : 'ok'} - ${name}: ${differ} of ${a.length / 3} cases differ`);
  for (const line of examples) console.log(`  ${line}`);
  process.exit(differ ? 1 : 0);
}

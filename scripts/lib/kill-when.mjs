// Kills a process with SIGKILL as soon as a file whose name matches a
// pattern appears (or is renamed into place) below a folder, then ends.
// Prints "killed NAME" or, when the process ended first or nothing came
// within a minute, "missed".
//
//   node scripts/lib/kill-when.mjs PID FOLDER 'REGEX'
import fs from 'node:fs';

const [pid, folder, pattern] = process.argv.slice(2);
const wanted = new RegExp(pattern);
const watcher = fs.watch(folder, { recursive: true }, (_event, name) => {
  if (!name || !wanted.test(name.split('/').pop())) return;
  try {
    process.kill(Number(pid), 'SIGKILL');
    console.log(`killed ${name}`);
  } catch {
    console.log('missed');
  }
  watcher.close();
  process.exit(0);
});
const alive = setInterval(() => {
  try {
    process.kill(Number(pid), 0);
  } catch {
    console.log('missed');
    process.exit(0);
  }
}, 100);
setTimeout(() => {
  console.log('missed');
  process.exit(0);
}, 60_000);

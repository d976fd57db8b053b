// Opens a sealed document with the key ring of a configuration folder and
// prints what the checks need of the project inside: {"designName", "objects"}.
// Exits with 1 when the file is no container that opens.
//
//   node scripts/lib/open-document.mjs CONFIG/document-keys.json rose.tsr
import crypto from 'node:crypto';
import fs from 'node:fs';

const [ringFile, file] = process.argv.slice(2);
const ring = JSON.parse(fs.readFileSync(ringFile, 'utf8'));
const bytes = fs.readFileSync(file);
const fail = (why) => {
  console.log(JSON.stringify({ error: why }));
  process.exit(1);
};
if (bytes.length < 50 || bytes.subarray(0, 8).toString('latin1') !== 'TSRDOC1\0') fail('not a container');
const idLength = bytes.readUInt16LE(12);
const bodyLength = Number(bytes.readBigUInt64LE(14));
const secondLength = bytes.readUInt32LE(22);
const headerLength = 50 + idLength;
if (headerLength + bodyLength + secondLength !== bytes.length) fail('length');
const keyId = bytes.subarray(50, headerLength).toString('latin1');
const entry = ring.keys.find((key) => key.id === keyId);
if (!entry) fail('key');
const body = bytes.subarray(headerLength, headerLength + bodyLength);
const decipher = crypto.createDecipheriv('aes-256-gcm', Buffer.from(entry.key, 'base64'), bytes.subarray(26, 38));
decipher.setAAD(Buffer.concat([bytes.subarray(0, headerLength), Buffer.from([1])]));
decipher.setAuthTag(body.subarray(body.length - 16));
let plain;
try {
  plain = Buffer.concat([decipher.update(body.subarray(0, body.length - 16)), decipher.final()]);
} catch {
  fail('authentication');
}
const document = JSON.parse(plain.toString('utf8'));
console.log(JSON.stringify({ designName: document.project.designName, objects: document.project.objects.length }));

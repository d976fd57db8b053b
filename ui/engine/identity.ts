// Numbers for immutable values, so that cache and job keys change exactly
// when a record is replaced: the first request for a value gives it the
// next number (from 1), held weakly against the value itself.

const numbers = new WeakMap<object, number>();
let next = 1;

export function identityNumber(value: object): number {
  let n = numbers.get(value);
  if (n === undefined) {
    n = next++;
    numbers.set(value, n);
  }
  return n;
}

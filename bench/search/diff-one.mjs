// One diffLines run of a named case of bench/search/diff.mjs, printed as JSON: its
// time and the process's peak resident memory.
import { readFileSync } from 'node:fs';
import { cases } from './diff-cases.mjs';
import { diffLines } from '../../web/search/diff.js';

const [, a, b] = cases.find((c) => c[0] === process.argv[2]);
const t0 = performance.now();
const d = diffLines(a, b);
const ms = performance.now() - t0;
const peak = Number(readFileSync('/proc/self/status', 'utf8').match(/VmHWM:\s+(\d+)/)[1]) / 1024;
console.log(JSON.stringify({ ms, mb: peak, gaveUp: d === null }));

import { describe, expect, it } from 'vitest';
import { withoutListedFiles } from './firstScreenPlugin';

// A chunk as the bundler writes it: the list of files, then imports that pick from it.
const chunk = (list: string[], ...picks: number[][]) =>
  `const __vite__mapDeps=(i,m=__vite__mapDeps,d=(m.f||(m.f=${JSON.stringify(list)})))=>i.map(i=>d[i]);\n` +
  picks.map((pick) => `l(()=>import('./x.js'),__vite__mapDeps(${JSON.stringify(pick)}));`).join('');

describe('withoutListedFiles', () => {
  const sheet = new Set(['index-A.css']);

  it('drops the named files from the list and renumbers every import that picks from it', () => {
    const code = chunk(
      ['./start-B.js', './index-A.css', './start-C.css', './View-D.js'],
      [0, 1, 2],
      [3, 1],
      [1],
    );
    expect(withoutListedFiles(code, sheet)).toBe(
      chunk(['./start-B.js', './start-C.css', './View-D.js'], [0, 1], [2], []),
    );
  });

  it('leaves chunks without the files, or without a list, as they are', () => {
    const code = chunk(['./start-B.js', './start-C.css'], [0, 1]);
    expect(withoutListedFiles(code, sheet)).toBe(code);
    expect(withoutListedFiles('export const a = 1;', sheet)).toBe('export const a = 1;');
  });
});

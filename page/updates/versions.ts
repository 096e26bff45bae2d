// The page's own version order, used to decide whether a published bundle is worth fetching.
// It is coarser than the shell's semver order (text after a second hyphen and numbers beyond
// the third are ignored); the shell has the last word when it installs the bundle.

interface ParsedVersion {
  numbers: [number, number, number];
  pre: string;
}

function parse(text: string): ParsedVersion {
  const [core = '', pre = ''] = text.replace(/^v/, '').split('-');
  const pieces = core.split('.');
  const number = (index: number) => {
    const match = /^\d+/.exec(pieces[index] ?? '');
    return match ? Number.parseInt(match[0], 10) : 0;
  };
  return { numbers: [number(0), number(1), number(2)], pre };
}

/** −1 when a is older than b, 1 when newer, 0 when the same. */
export function compareVersions(a: string, b: string): -1 | 0 | 1 {
  const left = parse(a);
  const right = parse(b);
  for (let i = 0; i < 3; i += 1) {
    if (left.numbers[i]! !== right.numbers[i]!)
      return left.numbers[i]! < right.numbers[i]! ? -1 : 1;
  }
  if (left.pre === right.pre) return 0;
  if (left.pre === '') return 1;
  if (right.pre === '') return -1;
  return left.pre < right.pre ? -1 : 1;
}

export function isNewer(candidate: string, base: string): boolean {
  return compareVersions(candidate, base) > 0;
}

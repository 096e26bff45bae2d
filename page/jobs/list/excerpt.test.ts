import { describe, expect, it } from 'vitest';
import { instructionsExcerpt } from './excerpt';

describe('instructionsExcerpt', () => {
  it.each([
    ['# Heading\n- a **bold** word', 'Heading a bold word'],
    ['   ## two\n> quoted\n1. first\n+ plus', 'two quoted first plus'],
    ['see [the docs](http://x.y) and ![pic](a.png) here', 'see the docs and here'],
    ['before\n```ts\nconst secret = 1;\n```\nafter', 'before after'],
    ['`code` ~~gone~~ __under__ *it* _em_', 'code gone under it em'],
    ['    # four blanks keep the mark', '# four blanks keep the mark'],
    ['', ''],
  ])('%j → %j', (input, expected) => {
    expect(instructionsExcerpt(input)).toBe(expected);
  });

  it('cuts at 120 characters, trims the end and adds an ellipsis', () => {
    const text = `${'a'.repeat(119)} ${'b'.repeat(20)}`;
    expect(instructionsExcerpt(text)).toBe(`${'a'.repeat(119)}…`);
    expect(instructionsExcerpt('c'.repeat(120))).toBe('c'.repeat(120));
  });
});

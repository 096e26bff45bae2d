import { describe, expect, it } from 'vitest';
import { detectDxfEncoding } from './dxfEncoding';

const header = (...vars: [string, string][]) =>
  `0\r\nSECTION\r\n2\r\nHEADER\r\n${vars.map(([name, value]) => `9\r\n${name}\r\n  1 \r\n${value}\r\n`).join('')}0\r\nENDSEC\r\n`;
const bytes = (text: string) => new TextEncoder().encode(text);

describe('detectDxfEncoding', () => {
  it.each([
    [
      'AC1018 with a lower-case GBK code page',
      header(['$ACADVER', 'AC1018'], ['$DWGCODEPAGE', 'ansi_936']),
      'gbk',
    ],
    [
      'AC1015 with a Cyrillic code page',
      header(['$ACADVER', 'AC1015'], ['$DWGCODEPAGE', 'ANSI_1251']),
      'windows-1251',
    ],
    [
      'AC1021 whatever its code page says',
      header(['$ACADVER', 'AC1021'], ['$DWGCODEPAGE', 'ANSI_936']),
      'utf-8',
    ],
    [
      'AC1032 whatever its code page says',
      header(['$ACADVER', 'AC1032'], ['$DWGCODEPAGE', 'ANSI_950']),
      'utf-8',
    ],
    ['a code page without a version', header(['$DWGCODEPAGE', 'ANSI_932']), 'shift_jis'],
    ['an unknown code page', header(['$ACADVER', 'AC1018'], ['$DWGCODEPAGE', 'ANSI_437']), 'utf-8'],
    ['neither variable', header(['$INSBASE', '0.0']), 'utf-8'],
    ['bare LF line breaks and padded values', '9\n$DWGCODEPAGE  \n3\n  ansi_949  \n', 'euc-kr'],
  ])('%s', (_, text, label) => {
    expect(detectDxfEncoding(bytes(text))).toBe(label);
  });

  it('reads only the first 65536 bytes', () => {
    const variable = '9\r\n$DWGCODEPAGE\r\n3\r\nANSI_936\r\n';
    const at = (offset: number) => bytes(' '.repeat(offset) + variable);
    expect(detectDxfEncoding(at(65536 - variable.length))).toBe('gbk');
    expect(detectDxfEncoding(at(65536 - variable.length + 4))).toBe('utf-8');
  });
});

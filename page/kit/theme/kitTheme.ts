// The kit's theme: our brand colours, radii and fonts.
import { createTheme, type MantineColorsTuple } from '@mantine/core';
import { readableVariantColors } from './readableColors';

const brand: MantineColorsTuple = [
  '#e0fbff',
  '#b8f4ff',
  '#8cedff',
  '#52f1ff',
  '#00eaff',
  '#00d2f0',
  '#00bde3',
  '#0080a2',
  '#006a87',
  '#00526a',
];

// The kit draws its dark surfaces (cards, inputs, dialogs, menus, hover fills) from this
// scale, so it carries the page's own teal-black tokens: 6 is the raised surface, 8 the input
// background and 9 the base surface, with text, dimmed text and borders above them.
const dark: MantineColorsTuple = [
  '#e4eef2',
  '#bccad0',
  '#8d9ea6',
  '#64757d',
  '#435157',
  '#344046',
  '#283236',
  '#1b2529',
  '#121b1f',
  '#0f1619',
];

export const kitTheme = createTheme({
  primaryColor: 'brand',
  primaryShade: { light: 7, dark: 6 },
  colors: { brand, dark },
  fontFamily:
    'Inter, "PingFang SC", "Hiragino Sans GB", "Microsoft YaHei", "Noto Sans CJK SC", "Noto Sans SC", system-ui, sans-serif',
  fontFamilyMonospace: '"JetBrains Mono", ui-monospace, SFMono-Regular, Menlo, Consolas, monospace',
  headings: { fontFamily: 'inherit' },
  variantColorResolver: readableVariantColors,
  defaultRadius: 'sm',
  radius: { xs: '2px', sm: '4px', md: '4px', lg: '4px', xl: '4px' },
});

// The kit's theme: our brand colours, radii and fonts.
import { createTheme, type MantineColorsTuple } from '@mantine/core';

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

export const kitTheme = createTheme({
  primaryColor: 'brand',
  primaryShade: { light: 7, dark: 6 },
  colors: { brand },
  fontFamily:
    'Inter, "PingFang SC", "Hiragino Sans GB", "Microsoft YaHei", "Noto Sans CJK SC", "Noto Sans SC", system-ui, sans-serif',
  fontFamilyMonospace: '"JetBrains Mono", ui-monospace, SFMono-Regular, Menlo, Consolas, monospace',
  headings: { fontFamily: 'inherit' },
  defaultRadius: 'sm',
  radius: { xs: '2px', sm: '4px', md: '4px', lg: '4px', xl: '4px' },
});

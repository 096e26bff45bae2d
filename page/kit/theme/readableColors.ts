// Text colours the kit draws from its palettes, made readable (WCAG AA, 4.5:1) in both schemes.
// The kit's own choices fall short on our surfaces: white on the bright brand fill is 2.2:1,
// the light scheme's yellow and teal text on their tints 2.7–4.3:1, its dimmed grey 3.3:1. The
// palettes stay as they are; only the colours that text is written in are derived here, by
// measuring them against the surfaces they sit on.
import {
  darken,
  defaultVariantColorsResolver,
  getPrimaryShade,
  lighten,
  luminance,
  type CSSVariablesResolver,
  type MantineTheme,
  type VariantColorsResolver,
} from '@mantine/core';

/** The contrast that normal-sized text needs. */
export const READABLE_CONTRAST = 4.5;

/** Text on a fill too bright for white. */
const INK = '#0f1619';
const WHITE = '#ffffff';

type Scheme = 'light' | 'dark';

/** The page's own surfaces that coloured text may sit on, besides the colour's own tints. */
const SURFACES: Record<Scheme, string[]> = {
  // the raised surface, striped rows and the kit's hover grey
  light: ['#ffffff', '#f7f9fa', '#f8f9fa', '#f1f3f5'],
  // the base surface, the raised surface and the row hover
  dark: ['#0f1619', '#283236', '#344046'],
};

export function contrastRatio(a: string, b: string): number {
  const [la, lb] = [luminance(a), luminance(b)];
  return (Math.max(la, lb) + 0.05) / (Math.min(la, lb) + 0.05);
}

/**
 * The colour, darkened (light scheme) or lightened (dark scheme) in small steps until it reads
 * at 4.5:1 on every given background; unchanged when it already does.
 */
export function readableOn(color: string, backgrounds: string[], scheme: Scheme): string {
  let current = color;
  for (let step = 0; step < 40; step += 1) {
    if (backgrounds.every((bg) => contrastRatio(current, bg) >= READABLE_CONTRAST)) break;
    current = scheme === 'light' ? darken(current, 0.06) : lighten(current, 0.06);
  }
  return current;
}

/** White or ink, whichever reads better on the fill. */
export function textOnFill(fill: string): string {
  return contrastRatio(WHITE, fill) >= contrastRatio(INK, fill) ? WHITE : INK;
}

const onFilled = (color: string) => `--ys-on-${color}-filled`;

function schemeVariables(theme: MantineTheme, scheme: Scheme): Record<string, string> {
  const shade = getPrimaryShade(theme, scheme);
  const pick = (palette: readonly string[], index: number): string => {
    const color = palette[Math.min(Math.max(index, 0), palette.length - 1)];
    if (color === undefined) throw new Error('an empty palette');
    return color;
  };
  const variables: Record<string, string> = {
    '--mantine-color-dimmed': 'var(--ys-text-soft)',
    '--mantine-color-anchor': `var(--mantine-color-${theme.primaryColor}-text)`,
  };
  for (const [name, palette] of Object.entries(theme.colors)) {
    if (name === 'dark') continue;
    const fill = pick(palette, shade);
    const ink = textOnFill(fill);
    variables[onFilled(name)] = ink;
    // Dark text keeps its contrast only on a lighter hover.
    if (ink === INK) variables[`--mantine-color-${name}-filled-hover`] = pick(palette, shade - 1);
    if (scheme === 'light') {
      // The kit's light variant: the colour's shade 9 on its tints 1 and 2.
      const tints = [pick(palette, 1), pick(palette, 2)];
      const onSurfaces = readableOn(pick(palette, shade), SURFACES.light, 'light');
      variables[`--mantine-color-${name}-light-color`] = readableOn(
        pick(palette, 9),
        [...tints, ...SURFACES.light],
        'light',
      );
      variables[`--mantine-color-${name}-text`] = onSurfaces;
      variables[`--mantine-color-${name}-outline`] = onSurfaces;
    } else {
      // The kit's light variant on the dark scheme: shade 0 on a darkened shade 9.
      const tints = [darken(pick(palette, 9), 0.5), darken(pick(palette, 9), 0.3)];
      variables[`--mantine-color-${name}-light-color`] = readableOn(
        pick(palette, 0),
        [...tints, ...SURFACES.dark],
        'dark',
      );
      variables[`--mantine-color-${name}-text`] = readableOn(
        pick(palette, 4),
        SURFACES.dark,
        'dark',
      );
      variables[`--mantine-color-${name}-outline`] = readableOn(
        pick(palette, shade - 4),
        SURFACES.dark,
        'dark',
      );
    }
  }
  return variables;
}

export const readableCssVariables: CSSVariablesResolver = (theme) => ({
  variables: {},
  light: schemeVariables(theme, 'light'),
  dark: schemeVariables(theme, 'dark'),
});

/** The kit's variants, with text on a filled palette colour in the colour measured for it. */
export const readableVariantColors: VariantColorsResolver = (input) => {
  const colors = defaultVariantColorsResolver(input);
  const name = input.color;
  if (input.variant === 'filled' && name && name in input.theme.colors) {
    return { ...colors, color: `var(${onFilled(name)}, var(--mantine-color-white))` };
  }
  return colors;
};

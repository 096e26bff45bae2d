// The colour the drawing canvas is cleared to: the container's themed background.

export const FALLBACK_BACKGROUND = 0x101820;

/** A CSS rgb()/rgba() colour as a 24-bit integer (alpha ignored), or the fallback. */
export function parseCssRgb(css: string): number {
  const match = /^rgba?\(\s*([\d.]+)[\s,]+([\d.]+)[\s,]+([\d.]+)/i.exec(css.trim());
  if (!match) return FALLBACK_BACKGROUND;
  const [r, g, b] = match.slice(1, 4).map((part) => Math.min(255, Math.round(Number(part))));
  return (r! << 16) | (g! << 8) | b!;
}

export function canvasBackground(container: HTMLElement): number {
  return parseCssRgb(getComputedStyle(container).backgroundColor);
}

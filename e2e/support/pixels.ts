// Pixel samples of a rendered element, read from a screenshot (WebGL canvases keep no drawing
// buffer to read back): how many pixels differ clearly from the background, the most common
// colours.
import type { Locator, Page } from 'playwright-core';

export interface PixelSample {
  /** Pixels inside a 2 px margin that differ from the most common colour by more than 48. */
  lit: number;
  /** The screenshot, for comparing two views of the same element. */
  png: Buffer;
  /** The two commonest colours (RGB): the background, then what is drawn most on it. */
  commonest: number[];
}

export interface PixelCensus {
  lit: number;
  commonest: number[];
}

/**
 * Counts the lit pixels of a base64 PNG and names its commonest colours. Runs inside a page (it
 * decodes the image there), so it uses nothing from its surroundings.
 */
export async function pixelCensusInPage(base64: string): Promise<PixelCensus> {
  const image = new Image();
  image.src = `data:image/png;base64,${base64}`;
  await image.decode();
  const canvas = document.createElement('canvas');
  canvas.width = image.width;
  canvas.height = image.height;
  const context = canvas.getContext('2d')!;
  context.drawImage(image, 0, 0);
  // A 2 px margin is left out: the clip of an element at a fractional position can take in a
  // row of its container's border.
  const { data } = context.getImageData(2, 2, image.width - 4, image.height - 4);
  const counts = new Map<number, number>();
  for (let i = 0; i < data.length; i += 4) {
    const rgb = (data[i]! << 16) | (data[i + 1]! << 8) | data[i + 2]!;
    counts.set(rgb, (counts.get(rgb) ?? 0) + 1);
  }
  const commonest = [...counts]
    .sort((a, b) => b[1] - a[1])
    .slice(0, 2)
    .map(([rgb]) => rgb);
  const background = commonest[0]!;
  const channels = [background >> 16, (background >> 8) & 0xff, background & 0xff];
  let count = 0;
  for (let i = 0; i < data.length; i += 4) {
    if (channels.some((value, c) => Math.abs(data[i + c]! - value) > 48)) count += 1;
  }
  return { lit: count, commonest };
}

export async function samplePixels(page: Page, element: Locator): Promise<PixelSample> {
  const png = await element.screenshot();
  const census = await page.evaluate(pixelCensusInPage, png.toString('base64'));
  return { ...census, png };
}

import react from '@vitejs/plugin-react';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import { defineConfig } from 'vitest/config';
import { fontPreloads } from './assets/fonts/fontPreloadPlugin.ts';
import { interFaces } from './assets/fonts/interFaces.ts';
import { firstScreen } from './boot/firstScreenPlugin.ts';
import { dxfFonts } from './viewers/dxf/build/dxfFontsPlugin.ts';

// The UI kit's name and version, for the about panel. Its manifest is not among the package's
// exports, so it is read beside the resolved entry point.
function uiKitLabel(): string {
  const entry = createRequire(import.meta.url).resolve('@mantine/core');
  const manifest = JSON.parse(readFileSync(join(dirname(entry), '..', 'package.json'), 'utf8'));
  return `Mantine ${manifest.version as string}`;
}

export default defineConfig({
  // Relative asset URLs: the page is served from corvane://localhost/ and from bundles.
  base: './',
  plugins: [react(), firstScreen(), fontPreloads(), dxfFonts()],
  css: {
    postcss: { plugins: [interFaces()] },
  },
  define: {
    __UI_KIT__: JSON.stringify(uiKitLabel()),
  },
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    assetsDir: 'assets',
    cssCodeSplit: true,
  },
  test: {
    environment: 'jsdom',
    setupFiles: ['./test-setup.ts'],
    include: ['**/*.test.{ts,tsx}'],
    exclude: ['node_modules/**', 'dist/**'],
  },
});

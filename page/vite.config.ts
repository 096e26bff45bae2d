import react from '@vitejs/plugin-react';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import type { Plugin } from 'vite';
import { defineConfig } from 'vitest/config';
import { firstScreen } from './boot/firstScreenPlugin.ts';
import { dxfFonts } from './viewers/dxf/build/dxfFontsPlugin.ts';

// The UI kit's name and version, for the about panel. Its manifest is not among the package's
// exports, so it is read beside the resolved entry point.
function uiKitLabel(): string {
  const entry = createRequire(import.meta.url).resolve('@mantine/core');
  const manifest = JSON.parse(readFileSync(join(dirname(entry), '..', 'package.json'), 'utf8'));
  return `Mantine ${manifest.version as string}`;
}

// The start-up chunk and its style sheets, fetched with the document: the entry imports them
// only after the document's first screen has painted.
const START_UP = /app\/start\.tsx$/;

function preloadStartUp(): Plugin {
  return {
    name: 'corvane-preload-start-up',
    apply: 'build',
    transformIndexHtml: {
      order: 'post',
      handler(_html, context) {
        const chunks = Object.values(context.bundle ?? {}).flatMap((output) =>
          output.type === 'chunk' && START_UP.test(output.facadeModuleId ?? '') ? [output] : [],
        );
        return chunks.flatMap((chunk) => [
          {
            tag: 'link',
            attrs: { rel: 'modulepreload', crossorigin: '', href: `./${chunk.fileName}` },
            injectTo: 'head' as const,
          },
          ...[...(chunk.viteMetadata?.importedCss ?? [])].map((file) => ({
            tag: 'link',
            attrs: { rel: 'preload', as: 'style', crossorigin: '', href: `./${file}` },
            injectTo: 'head' as const,
          })),
        ]);
      },
    },
  };
}

export default defineConfig({
  // Relative asset URLs: the page is served from corvane://localhost/ and from bundles.
  base: './',
  plugins: [react(), preloadStartUp(), firstScreen(), dxfFonts()],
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

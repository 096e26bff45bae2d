import react from '@vitejs/plugin-react';
import type { Plugin } from 'vite';
import { defineConfig } from 'vitest/config';

// What the first screen needs, fetched with the document: the text faces the sign-in screen
// paints with (so its text does not wait for them), and the start-up chunk with its style
// sheets, which the entry imports only after the document's own boot screen has painted.
const FIRST_SCREEN_FONTS = /inter-latin-(400|600|700)-normal-[\w-]+\.woff2$/;
const START_UP = /app\/start\.tsx$/;

function preloadFirstScreen(): Plugin {
  return {
    name: 'corvane-preload-first-screen',
    apply: 'build',
    transformIndexHtml: {
      order: 'post',
      handler(_html, context) {
        const outputs = Object.values(context.bundle ?? {});
        const startUp = outputs.filter(
          (output) => output.type === 'chunk' && START_UP.test(output.facadeModuleId ?? ''),
        );
        const fonts = outputs.filter((output) => FIRST_SCREEN_FONTS.test(output.fileName));
        const startUpCss = startUp.flatMap((chunk) =>
          chunk.type === 'chunk' ? [...(chunk.viteMetadata?.importedCss ?? [])] : [],
        );
        return [
          ...startUp.map((chunk) => ({
            tag: 'link',
            attrs: { rel: 'modulepreload', crossorigin: '', href: `./${chunk.fileName}` },
            injectTo: 'head' as const,
          })),
          ...startUpCss.map((file) => ({
            tag: 'link',
            attrs: { rel: 'preload', as: 'style', crossorigin: '', href: `./${file}` },
            injectTo: 'head' as const,
          })),
          ...fonts
            .map((font) => font.fileName)
            .sort()
            .map((file) => ({
              tag: 'link',
              attrs: {
                rel: 'preload',
                as: 'font',
                type: 'font/woff2',
                href: `./${file}`,
                crossorigin: '',
              },
              injectTo: 'head' as const,
            })),
        ];
      },
    },
  };
}

export default defineConfig({
  // Relative asset URLs: the page is served from corvane://localhost/ and from bundles.
  base: './',
  plugins: [react(), preloadFirstScreen()],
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

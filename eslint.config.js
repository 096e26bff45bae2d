// One ESLint configuration for every TypeScript package of the workspace. The page's layer
// rules (which folder may import which) live beside the page in page/eslint.layers.js.
import js from '@eslint/js';
import globals from 'globals';
import reactHooks from 'eslint-plugin-react-hooks';
import tseslint from 'typescript-eslint';
import pageLayers from './page/eslint.layers.js';

export default tseslint.config(
  {
    ignores: [
      '**/node_modules/**',
      '**/dist/**',
      'build/**',
      '.stamps/**',
      'bench/.out/**',
      'e2e/.artifacts/**',
      'backend/local/.data/**',
    ],
  },
  {
    files: ['**/*.{ts,tsx,mts,js,mjs}'],
    extends: [js.configs.recommended, ...tseslint.configs.recommended],
    rules: {
      '@typescript-eslint/no-explicit-any': 'error',
    },
  },
  // The page runs in the webview (or any browser) and is written in React.
  {
    files: ['page/**/*.{ts,tsx}'],
    languageOptions: { globals: globals.browser },
    plugins: { 'react-hooks': reactHooks },
    rules: reactHooks.configs.recommended.rules,
  },
  ...pageLayers,
  // Everything else runs on Node; end-to-end tests and benchmarks also send code into pages.
  {
    files: ['backend/**', 'worker/**', 'tools/**', '*.{js,ts}'],
    languageOptions: { globals: globals.node },
  },
  {
    files: ['e2e/**', 'bench/**'],
    languageOptions: { globals: { ...globals.node, ...globals.browser } },
  },
);

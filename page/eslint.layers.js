// The page's layers, as lint rules. Imports run one way only:
//
//   app/  →  features  →  kit/ and data/  →  shell/ and i18n/
//
// - app/ (boot, providers, routes, views, mounts, screens, the frame) may import everything.
// - Features (jobs/, workers/, viewers/, settings/, updates/, invitations/)
//   never import app/ and never import each other, except that a feature listed in
//   FEATURE_USES may import the other feature's index.ts, which says what it offers and why.
// - kit/ (widgets) and data/ (backend, session, keys, records, live channels) import no feature
//   and not app/. kit/ may import data/'s record shapes (rows.ts) and the job status rules
//   (jobStatus.ts): the status pill is drawn per status. data/ never imports kit/: the backend
//   side knows no widgets.
// - shell/ (the bridge to the desktop shell) and i18n/ (texts and formats) import no other
//   folder of the page, nor each other.
// - testing/ folders hold helpers for tests; only tests and other helpers import them.
// Cycles are refused everywhere, type-only imports included.
//
// Every object carries the page folder as its base path, so a configuration elsewhere in the
// repository can spread this array unchanged.
import importX, { createNodeResolver } from 'eslint-plugin-import-x';
import tseslint from 'typescript-eslint';

const pageDir = import.meta.dirname;

const FEATURES = ['jobs', 'workers', 'viewers', 'settings', 'updates', 'invitations'];

/** Which features a feature uses, always through the used feature's index.ts. */
const FEATURE_USES = {
  jobs: ['workers', 'viewers'],
  workers: [],
  viewers: [],
  settings: ['viewers'],
  updates: [],
  invitations: [],
};

function assertAcyclic(uses) {
  const state = new Map();
  const visit = (feature, path) => {
    if (state.get(feature) === 'done') return;
    if (state.get(feature) === 'open') {
      throw new Error(`eslint.layers.js: features use each other in a circle: ${path.join(' → ')}`);
    }
    state.set(feature, 'open');
    for (const used of uses[feature] ?? []) visit(used, [...path, used]);
    state.set(feature, 'done');
  };
  for (const feature of Object.keys(uses)) visit(feature, [feature]);
}
assertAcyclic(FEATURE_USES);

const zone = (target, from, message, except) => ({
  target: `./${target}`,
  from: from.map((folder) => `./${folder}`),
  message,
  ...(except ? { except } : {}),
});

const zones = [
  zone('shell', ['app', ...FEATURES, 'kit', 'data', 'i18n'], 'shell/ is a bottom layer.'),
  zone('i18n', ['app', ...FEATURES, 'kit', 'data', 'shell'], 'i18n/ is a bottom layer.'),
  zone('data', ['app', ...FEATURES, 'kit'], 'data/ imports only shell/ and i18n/.'),
  zone('kit', ['app', ...FEATURES], 'kit/ imports no feature and not app/.'),
  zone(
    'kit',
    ['data'],
    'kit/ may import only the record shapes and the job status rules of data/.',
    ['./rows.ts', './jobStatus.ts'],
  ),
  ...FEATURES.flatMap((feature) => [
    zone(feature, ['app'], 'A feature never imports app/.'),
    ...FEATURES.filter((other) => other !== feature).map((other) =>
      FEATURE_USES[feature].includes(other)
        ? zone(feature, [other], `${feature}/ uses ${other}/ only through its index.ts.`, [
            './index.ts',
          ])
        : zone(feature, [other], `${feature}/ does not use ${other}/ (see eslint.layers.js).`),
    ),
  ]),
];

export default [
  {
    basePath: pageDir,
    files: ['**/*.{ts,tsx}'],
    plugins: { 'import-x': importX },
    languageOptions: { parser: tseslint.parser },
    settings: {
      'import-x/extensions': ['.ts', '.tsx', '.js'],
      'import-x/resolver-next': [createNodeResolver({ extensions: ['.ts', '.tsx', '.js'] })],
    },
    rules: {
      'import-x/no-restricted-paths': ['error', { basePath: pageDir, zones }],
      'import-x/no-cycle': ['error', { includeTypes: true }],
    },
  },
  {
    basePath: pageDir,
    files: ['**/*.{ts,tsx}'],
    ignores: ['**/*.test.{ts,tsx}', '**/testing/**'],
    rules: {
      'no-restricted-imports': [
        'error',
        {
          patterns: [{ regex: '(^|/)testing/', message: 'testing/ folders are for tests only.' }],
        },
      ],
    },
  },
];
